#pragma once
// The narrow progress window that lower layers (file reading and writing of the
// document, generators) drive while a long operation runs on the user-interface
// thread. The window layer installs the real dialog at start-up; until then, and
// in tests of the lower layers, a sink that does nothing (or a recording one) is used.
#include <memory>

namespace ruviri {

class IProgressSink {
public:
    virtual ~IProgressSink() = default;  // closes the window and enables its owner again

    virtual void SetWindowText(const char* textUtf8) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    // Returns the previous position.
    virtual int SetPos(int position) = 0;
    // True once after the operator asked to cancel.
    virtual bool CheckCancelButton() = 0;
};

class NullProgressSink final : public IProgressSink {
public:
    void SetWindowText(const char*) override {}
    void SetRange(int, int) override {}
    int SetPos(int position) override {
        const int previous = m_position;
        m_position = position;
        return previous;
    }
    bool CheckCancelButton() override { return false; }

private:
    int m_position = 0;
};

// Creates a progress window over parent (a window handle of the window layer, may be null).
// Returns null when the window cannot be created.
using ProgressFactory = std::unique_ptr<IProgressSink> (*)(void* parent);

inline ProgressFactory& ProgressFactorySlot() {
    static ProgressFactory factory = nullptr;
    return factory;
}

// Installs the factory that CreateProgress uses; null goes back to the sink that does nothing.
inline void SetProgressFactory(ProgressFactory factory) {
    ProgressFactorySlot() = factory;
}

// Never returns null: without a factory, or when the window cannot be created, the
// operation runs on with a sink that does nothing.
inline std::unique_ptr<IProgressSink> CreateProgress(void* parent) {
    if (ProgressFactory factory = ProgressFactorySlot()) {
        if (std::unique_ptr<IProgressSink> sink = factory(parent)) {
            return sink;
        }
    }
    return std::make_unique<NullProgressSink>();
}

}  // namespace ruviri
