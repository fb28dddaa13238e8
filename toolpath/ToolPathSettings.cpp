/*
 * Holds the installed settings reader and message poster in function-local statics, built on first
 * use. The reader runs anew on each request, without a lock, while a mutex guards the poster
 * together with the id of its installing thread.
 */
#include "toolpath/ToolPathSettings.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/mfc/MessageBox.h"

namespace {

ToolPathSettingsReader& Reader() {
    static ToolPathSettingsReader reader;
    return reader;
}

struct PosterState {
    std::mutex mutex;
    ToolPathMessagePoster poster;
    std::thread::id uiThread;
};

PosterState& Poster() {
    static PosterState state;
    return state;
}

}  // namespace

void SetToolPathSettingsReader(ToolPathSettingsReader reader) {
    Reader() = std::move(reader);
}

ToolPathSettings ReadToolPathSettings() {
    const ToolPathSettingsReader& reader = Reader();
    return reader ? reader() : ToolPathSettings{};
}

void SetToolPathMessagePoster(ToolPathMessagePoster poster) {
    PosterState& state = Poster();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.poster = std::move(poster);
    state.uiThread = std::this_thread::get_id();
}

void ShowToolPathMessage(const std::string& text, UINT flags) {
    // The poster is copied under the lock and called after its release, so it may itself use these
    // functions. On the installing thread the copy stays empty and the box opens directly.
    ToolPathMessagePoster poster;
    {
        PosterState& state = Poster();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.poster && state.uiThread != std::this_thread::get_id()) {
            poster = state.poster;
        }
    }
    if (poster) {
        // The task owns its copy of the text, since it may run after the caller's string is gone.
        poster([text, flags] { AfxMessageBox(text.c_str(), flags); });
        return;
    }
    AfxMessageBox(text.c_str(), flags);
}
