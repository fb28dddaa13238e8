#pragma once
// The batch's calls of a large job split over a few OpenGL contexts that share the view's buffers,
// each drawing its part of the calls, in their order, on a thread of its own into a picture of the
// view's size; the view then lays the pictures over its frame in the same order. A software
// renderer sets up each line of a call on the thread that draws it, which is most of a large
// job's frame: the parts are set up side by side. The pixels are those of the calls drawn one
// after the other in the view: each part is drawn with the view's matrices and viewport, and its
// picture covers the frame only where it drew (opaque colours, no blending).
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

class ParallelBatchDraw {
public:
    // One multiple draw of the batch: its strips (first vertex and count) from the buffer, in one
    // colour, stippled or not.
    struct Call {
        unsigned mode = 0;
        unsigned buffer = 0;
        float red = 1.0f, green = 1.0f, blue = 1.0f;
        unsigned short stipple = 0;  // the line stipple, 0 for none
        const int* firsts = nullptr;
        const int* counts = nullptr;
        std::size_t strips = 0;
    };

    ParallelBatchDraw();
    ~ParallelBatchDraw();
    ParallelBatchDraw(const ParallelBatchDraw&) = delete;
    ParallelBatchDraw& operator=(const ParallelBatchDraw&) = delete;

    // Whether the current context draws with a software renderer, where the parts pay off.
    static bool SoftwareRenderer();
    // Draws the calls with the current context's matrices and viewport, split over the parts (each
    // of partVertices or more of the calls' vertices), and lays the parts' pictures over the
    // current frame; false (nothing drawn) when the contexts cannot be made, and the caller draws
    // the calls itself.
    bool Draw(const std::vector<Call>& calls, std::size_t partVertices);
    // The threads and their contexts end; with the view's context current (before it goes). A
    // software renderer keeps tens of megabytes in each context (its compiled shaders and its
    // working memory), which only ending the context gives back.
    void Release();
    // Whether the threads and their contexts are running.
    bool Running() const { return !m_parts.empty(); }
    // How many parts drew the last Draw.
    int LastParts() const { return m_nLastParts; }
    static constexpr std::size_t kParts = 4;

private:
    struct Part;
    bool Start(QOpenGLContext* shared);

    std::vector<std::unique_ptr<Part>> m_parts;
    QOpenGLContext* m_pShared = nullptr;
    bool m_bFailed = false;
    int m_nLastParts = 0;
};
