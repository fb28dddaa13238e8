/*
 * Splits a list of draw calls over worker threads, each with an OpenGL context that shares buffers
 * and textures with the caller's. Draw starts the workers when there are none or the current
 * context has changed, cuts the calls into consecutive pieces, posts a job to each worker it
 * needs, waits for them and lays their textures over the frame in order. Draw and Run hand a frame
 * back and forth through flags under the part's mutex, and Release stops and joins the threads.
 * The strip arrays are borrowed, so they must stay unchanged until Draw returns.
 */
#include "view/ParallelBatchDraw.h"

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cstring>

namespace {

using MultiDrawArrays = void (*)(GLenum, const GLint*, const GLsizei*, GLsizei);

}  // namespace

struct ParallelBatchDraw::Part {
    // Created and deleted on the thread that calls Start and Release, because Qt wants offscreen
    // surfaces handled on the GUI thread; the worker only makes its context current on it.
    QOffscreenSurface* surface = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable signal;
    // started and ready report the one-time set-up, job and done pass a frame over and back, and
    // stop ends the thread. The calls are filled without the lock, which works because the worker
    // touches them only while job is set.
    bool started = false;
    bool ready = false;
    bool stop = false;
    bool job = false;
    bool done = false;
    // The job: its calls, the view's matrices and the picture's size.
    std::vector<Call> calls;
    GLdouble projection[16] = {};
    GLdouble modelview[16] = {};
    int width = 0, height = 0;
    // The picture, made and owned by the part's context; the view's context reads the texture.
    unsigned texture = 0;

    void Run(QOpenGLContext* shared);
};

// The thread's body: makes the context here, so that it belongs to this thread, reports the
// outcome, then draws one picture per job until stopped. When set-up fails the thread ends at
// once, and Start sees ready still false.
void ParallelBatchDraw::Part::Run(QOpenGLContext* shared) {
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(shared->format());
    context->setShareContext(shared);
    const bool made = context->create() && context->makeCurrent(surface);
    {
        std::lock_guard<std::mutex> lock(mutex);
        started = true;
        ready = made;
    }
    signal.notify_all();
    if (!made)
        return;
    QOpenGLFunctions* gl = context->functions();
    const auto multiDraw = reinterpret_cast<MultiDrawArrays>(context->getProcAddress("glMultiDrawArrays"));
    // Framebuffer objects are not shared between contexts, so this one stays local, while the
    // texture is shared and kept in the part for Draw to read.
    unsigned framebuffer = 0;
    int textureWidth = 0, textureHeight = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The condition is tested before sleeping, so a job posted early is not missed, and
            // stop is looked at first when both are set.
            signal.wait(lock, [this] { return stop || job; });
            if (stop)
                break;
        }
        // Storage is made again only when the view's size changes; otherwise the texture of the
        // last frame is reused.
        if (width != textureWidth || height != textureHeight || texture == 0) {
            if (texture == 0)
                glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            if (framebuffer == 0)
                gl->glGenFramebuffers(1, &framebuffer);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            textureWidth = width;
            textureHeight = height;
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The clear leaves alpha 0 and each call draws with alpha 1, which is how Draw later tells
        // drawn pixels from background, even black ones.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview);
        glLineWidth(1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (const Call& call : calls) {
            glColor4f(call.red, call.green, call.blue, 1.0f);
            if (call.stipple != 0) {
                glLineStipple(1, call.stipple);
                glEnable(GL_LINE_STIPPLE);
            }
            gl->glBindBuffer(GL_ARRAY_BUFFER, call.buffer);
            // With a buffer bound, the null pointer means offset 0 in that buffer; the vertices
            // are three packed floats.
            glVertexPointer(3, GL_FLOAT, 0, nullptr);
            if (multiDraw != nullptr)
                multiDraw(call.mode, call.firsts, call.counts, static_cast<GLsizei>(call.strips));
            else
                for (std::size_t i = 0; i < call.strips; ++i)
                    glDrawArrays(call.mode, call.firsts[i], call.counts[i]);
            if (call.stipple != 0)
                glDisable(GL_LINE_STIPPLE);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The picture is whole before the view's context reads it.
        glFinish();
        {
            // job is cleared with done, or the loop would draw the same job again.
            std::lock_guard<std::mutex> lock(mutex);
            job = false;
            done = true;
        }
        signal.notify_all();
    }
    // The objects must go while this thread's context is still current.
    if (texture != 0)
        glDeleteTextures(1, &texture);
    if (framebuffer != 0)
        gl->glDeleteFramebuffers(1, &framebuffer);
    context->doneCurrent();
}

ParallelBatchDraw::ParallelBatchDraw() = default;

ParallelBatchDraw::~ParallelBatchDraw() {
    Release();
}

// Needs a current context; without a renderer string the answer is false.
bool ParallelBatchDraw::SoftwareRenderer() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr &&
           (std::strstr(renderer, "llvmpipe") != nullptr || std::strstr(renderer, "softpipe") != nullptr);
}

// Starts the workers one after the other, waiting for each one's set-up before making the next. If
// one fails, all are released and the result is false.
bool ParallelBatchDraw::Start(QOpenGLContext* shared) {
    Release();
    m_pShared = shared;
    for (std::size_t k = 0; k < kParts; ++k) {
        auto part = std::make_unique<Part>();
        part->surface = new QOffscreenSurface;
        part->surface->setFormat(shared->format());
        part->surface->create();
        Part* raw = part.get();
        part->thread = std::thread([raw, shared] { raw->Run(shared); });
        {
            std::unique_lock<std::mutex> lock(part->mutex);
            part->signal.wait(lock, [raw] { return raw->started; });
        }
        const bool ready = part->ready;
        // The part is stored before its outcome is tested, so that Release also joins a failed
        // thread and deletes its surface.
        m_parts.push_back(std::move(part));
        if (!ready) {
            Release();
            return false;
        }
    }
    return true;
}

// Does nothing harmful when no part runs. The surface is deleted only after the join, since the
// worker's context is current on it until then.
void ParallelBatchDraw::Release() {
    for (const std::unique_ptr<Part>& part : m_parts) {
        {
            std::lock_guard<std::mutex> lock(part->mutex);
            part->stop = true;
        }
        part->signal.notify_all();
        if (part->thread.joinable())
            part->thread.join();
        delete part->surface;
    }
    m_parts.clear();
    m_pShared = nullptr;
}

bool ParallelBatchDraw::Draw(const std::vector<Call>& calls, std::size_t partVertices) {
    m_nLastParts = 0;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr || m_bFailed)
        return false;
    if (m_parts.empty() || current != m_pShared) {
        if (!Start(current)) {
            // Contexts that cannot be made now will not be made later: the view draws alone.
            m_bFailed = true;
            return false;
        }
    }
    // An empty viewport returns false without setting m_bFailed, so a later frame tries the parts
    // again.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // The buffers this frame uploaded reach the other contexts.
    glFinish();
    // The calls in their order, cut at strips into parts of about the same vertices, lines and
    // fills alike.
    std::size_t vertices = 0;
    for (const Call& call : calls)
        for (std::size_t i = 0; i < call.strips; ++i)
            vertices += static_cast<std::size_t>(call.counts[i]);
    // Between 1 and the number of workers: 1,000,000 vertices with partVertices 300,000 give 3
    // parts and, rounded up, a share of 333,334.
    const std::size_t parts =
        std::clamp<std::size_t>(vertices / std::max<std::size_t>(1, partVertices), 1, m_parts.size());
    const std::size_t share = (vertices + parts - 1) / parts;
    std::size_t part = 0, inPart = 0;
    for (const std::unique_ptr<Part>& p : m_parts)
        p->calls.clear();
    for (const Call& call : calls) {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < call.strips; ++i) {
            inPart += static_cast<std::size_t>(call.counts[i]);
            // A strip is never cut, so a part may exceed its share by the rest of its last strip.
            // With two parts and four strips of 6 vertices the share is 12: two strips go to each.
            // The last part takes whatever remains.
            if (inPart >= share && part + 1 < parts) {
                Call piece = call;
                piece.firsts = call.firsts + begin;
                piece.counts = call.counts + begin;
                piece.strips = i + 1 - begin;
                m_parts[part]->calls.push_back(piece);
                begin = i + 1;
                ++part;
                inPart = 0;
            }
        }
        if (begin < call.strips) {
            Call piece = call;
            piece.firsts = call.firsts + begin;
            piece.counts = call.counts + begin;
            piece.strips = call.strips - begin;
            m_parts[part]->calls.push_back(piece);
        }
    }
    // Long strips can use fewer parts than planned: one strip of 9 vertices with 3 parts planned
    // fills the first and only opens the second, whose picture stays clear.
    const std::size_t used = part + 1;
    for (std::size_t k = 0; k < used; ++k) {
        Part& p = *m_parts[k];
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            std::memcpy(p.projection, projection, sizeof projection);
            std::memcpy(p.modelview, modelview, sizeof modelview);
            p.width = viewport[2];
            p.height = viewport[3];
            // done is cleared together with setting job, or the wait below could accept the
            // previous frame's picture.
            p.done = false;
            p.job = true;
        }
        p.signal.notify_all();
    }
    for (std::size_t k = 0; k < used; ++k) {
        Part& p = *m_parts[k];
        std::unique_lock<std::mutex> lock(p.mutex);
        p.signal.wait(lock, [&p] { return p.done; });
    }
    // The pictures over the frame in their order, each where it drew.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    // With identity matrices the quad from -1 to 1 fills the viewport, which has the pictures'
    // size, so each texel falls on one pixel. The viewport's own offset puts it in place, as the
    // parts draw from 0, 0.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_ALPHA_TEST);
    // Only pixels a part drew pass, so later pictures cover earlier ones just where they have
    // lines or fills.
    glAlphaFunc(GL_GREATER, 0.5f);
    for (std::size_t k = 0; k < used; ++k) {
        glBindTexture(GL_TEXTURE_2D, m_parts[k]->texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(1.0f, -1.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(1.0f, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    m_nLastParts = static_cast<int>(used);
    return true;
}
