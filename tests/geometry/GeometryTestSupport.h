#pragma once
// Helpers of the geometry tests: archive round trips in memory, point chains, and an OpenGL
// context for the drawing tests.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Entity.h"
#include "geometry/math/Dot.h"

#include "platform/mfc/Mfc.h"

namespace geometry_test {

inline std::vector<BYTE> StoreObject(const CObject* object) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << object;
    ar.Close();
    return file.GetBytes();
}

// Reads the first object of the bytes; the caller owns it.
template <class T>
std::unique_ptr<T> LoadObject(const std::vector<BYTE>& bytes) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    ar.Close();
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) {
        delete object;
    }
    return std::unique_ptr<T>(typed);
}

// The stored schema of the first object (the WORD after the new-class tag) set to another value.
inline std::vector<BYTE> WithFirstSchema(std::vector<BYTE> bytes, WORD schema) {
    bytes.at(2) = static_cast<BYTE>(schema & 0xFF);
    bytes.at(3) = static_cast<BYTE>(schema >> 8);
    return bytes;
}

// The cause of the archive exception that loading the bytes raises; -1 when none is raised.
template <class T>
int LoadFailureCause(const std::vector<BYTE>& bytes) {
    try {
        LoadObject<T>(bytes);
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    return -1;
}

// A chain of dots owned for the duration of a test.
struct Chain {
    CDotArray dots;
    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain() { DeleteDots(dots); }
    void Add(double x, double y) { dots.Add(new CDot(x, y, 0)); }
    std::vector<std::pair<double, double>> Points() const {
        std::vector<std::pair<double, double>> points;
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            points.emplace_back(dots[i]->m_dX, dots[i]->m_dY);
        }
        return points;
    }
};

// An ellipse with the given semi-axes, span, centre and major-axis direction.
inline std::unique_ptr<CEllipse> MakeEllipse(double a, double b, double start = 0,
                                             double end = 2 * std::numbers::pi, double cx = 0, double cy = 0,
                                             double rotation = 0) {
    auto ellipse = std::make_unique<CEllipse>();
    ellipse->m_pCenter->SetXYZ(cx, cy, 0);
    ellipse->m_dMajorRadius = a;
    ellipse->m_dMinorRadius = b;
    ellipse->m_dStartAngle = start;
    ellipse->m_dEndAngle = end;
    ellipse->m_dRotation = rotation;
    return ellipse;
}

// A current OpenGL context (compatibility profile) on an offscreen surface, looking at
// -100 .. 100 in x and y. The tests draw in selection or feedback mode and read back state, so
// no framebuffer content is needed.
class GLDraw : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = std::make_unique<QOffscreenSurface>();
        surface_->create();
        context_ = std::make_unique<QOpenGLContext>();
        if (!context_->create() || !context_->makeCurrent(surface_.get())) {
            GTEST_SKIP() << "no OpenGL context on this display";
        }
        glViewport(0, 0, 200, 200);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-100, 100, -100, 100, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        if (context_ != nullptr) {
            context_->doneCurrent();
        }
    }

    // The names of the hit records of what the drawing draws in selection mode.
    static std::vector<GLuint> PickedNames(const std::function<void()>& draw) {
        std::vector<GLuint> buffer(1024, 0);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        draw();
        const GLint hits = glRenderMode(GL_RENDER);
        std::vector<GLuint> names;
        size_t at = 0;
        for (GLint hit = 0; hit < hits; ++hit) {
            const GLuint count = buffer[at];
            for (GLuint k = 0; k < count; ++k) {
                names.push_back(buffer[at + 3 + k]);
            }
            at += 3 + count;
        }
        return names;
    }
    static std::vector<GLuint> PickedNames(CEntity& entity) {
        return PickedNames([&] { entity.Draw(GL_SELECT); });
    }

    static std::vector<double> CurrentColor() {
        std::vector<double> color(4, 0.0);
        glGetDoublev(GL_CURRENT_COLOR, color.data());
        color.resize(3);
        return color;
    }

    // One primitive that feedback mode recorded: its token kind and the colour of its first
    // vertex (rounded to 1/100).
    struct Primitive {
        GLenum kind;  // GL_POINT_TOKEN, GL_LINE_TOKEN (line resets too), GL_POLYGON_TOKEN, GL_BITMAP_TOKEN
        std::array<double, 3> color;
        int vertices;
    };

    // The primitives the drawing draws, with their colours (feedback with GL_3D_COLOR).
    static std::vector<Primitive> Feedback(const std::function<void()>& draw) {
        std::vector<GLfloat> buffer(1 << 20, 0.0f);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        const GLint size = glRenderMode(GL_RENDER);
        std::vector<Primitive> primitives;
        constexpr int kVertex = 7;  // x, y, z and RGBA
        auto colourAt = [&](GLint at) {
            auto round = [](double v) { return std::round(v * 100.0) / 100.0; };
            return std::array<double, 3>{round(buffer[at + 3]), round(buffer[at + 4]), round(buffer[at + 5])};
        };
        for (GLint at = 0; at < size;) {
            const auto token = static_cast<GLenum>(buffer[at]);
            ++at;
            switch (token) {
                case GL_POINT_TOKEN:
                case GL_BITMAP_TOKEN:
                case GL_DRAW_PIXEL_TOKEN:
                case GL_COPY_PIXEL_TOKEN:
                    primitives.push_back(
                        {static_cast<GLenum>(token == GL_POINT_TOKEN ? GL_POINT_TOKEN : GL_BITMAP_TOKEN),
                         colourAt(at), 1});
                    at += kVertex;
                    break;
                case GL_LINE_TOKEN:
                case GL_LINE_RESET_TOKEN:
                    primitives.push_back({static_cast<GLenum>(GL_LINE_TOKEN), colourAt(at), 2});
                    at += 2 * kVertex;
                    break;
                case GL_POLYGON_TOKEN: {
                    const int n = static_cast<int>(buffer[at]);
                    ++at;
                    primitives.push_back({static_cast<GLenum>(GL_POLYGON_TOKEN), colourAt(at), n});
                    at += n * kVertex;
                    break;
                }
                case GL_PASS_THROUGH_TOKEN:
                    ++at;
                    break;
                default:
                    at = size;  // an unknown token: stop reading
                    break;
            }
        }
        return primitives;
    }

    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
};

}  // namespace geometry_test
