#include "app/AppKeyFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <atomic>

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"

namespace {

UINT VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        return VK_NUMPAD1 - 1 + static_cast<UINT>(key - Qt::Key_0);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        default:
            return 0;
    }
}

// The focused object takes text (an edit line, a text box).
bool FocusTakesText() {
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        return false;
    }
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Which of the numeric-keypad keys 1 to 4 is held: the cutter assignment of a plotting head names
// its curves by it, and Qt has no query for a held key.
void RecordKeypadKey(CNewMotionCard* card, const KeyMessage& msg) {
    constexpr UINT kFirst = VK_NUMPAD1;
    constexpr UINT kLast = VK_NUMPAD1 + 3;
    if (card == nullptr || msg.nVirtKey < kFirst || msg.nVirtKey > kLast) {
        return;
    }
    const int digit = static_cast<int>(msg.nVirtKey - kFirst) + 1;
    if (msg.message == WM_KEYDOWN) {
        card->m_nKeypadKeyDown = digit;
    } else if (card->m_nKeypadKeyDown == digit) {
        card->m_nKeypadKeyDown = 0;
    }
}

std::atomic<bool> g_bQKeyHeld{false};

}  // namespace

int g_bKeyJogInDialog = 0;

bool IsQKeyHeld() {
    return g_bQKeyHeld;
}

CAppKeyFilter::CAppKeyFilter(CRuviRIApp& app, QObject* parent) : QObject(parent), m_app(app) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

CAppKeyFilter::~CAppKeyFilter() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

KeyMessage CAppKeyFilter::ToKeyMessage(const QKeyEvent& event, bool release) {
    KeyMessage msg;
    msg.message = release ? WM_KEYUP : WM_KEYDOWN;
    msg.nVirtKey = VirtualKeyOf(event);
    msg.bShift = (event.modifiers() & Qt::ShiftModifier) != 0;
    msg.bCtrl = (event.modifiers() & Qt::ControlModifier) != 0;
    msg.bRepeat = event.isAutoRepeat();
    // Releasing a modifier reports it no more in the modifiers; pressing it already does.
    if (release && msg.nVirtKey == VK_SHIFT) {
        msg.bShift = false;
    }
    if (release && msg.nVirtKey == VK_CONTROL) {
        msg.bCtrl = false;
    }
    return msg;
}

bool CAppKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return QObject::eventFilter(watched, event);
    }
    // A key reaches its top-level window first and then the widgets inside it; the router sees it
    // once, at the window, so a key it consumes never reaches a widget.
    if (!watched->isWindowType()) {
        return false;
    }
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    // Held keys repeat their press but, as on the original platform, are released only once.
    if (type == QEvent::KeyRelease && keyEvent->isAutoRepeat()) {
        return false;
    }
    KeyMessage msg = ToKeyMessage(*keyEvent, type == QEvent::KeyRelease);
    if (msg.nVirtKey == 0) {
        return false;
    }
    if (msg.nVirtKey == 'Q') {
        g_bQKeyHeld = msg.message == WM_KEYDOWN;
    }
    msg.bTextInput = FocusTakesText();
    if (msg.message == WM_KEYDOWN) {
        const KeyFocus focus = m_focusQuery ? m_focusQuery(watched)
                                            : (msg.bTextInput ? KeyFocus::TextField : KeyFocus::MainWindow);
        if (!Routes(focus, msg)) {
            return false;
        }
    }
    RecordKeypadKey(m_app.GetCard(), msg);
    return m_app.PreTranslateMessage(msg) != FALSE;
}

bool CAppKeyFilter::Routes(KeyFocus focus, const KeyMessage& msg) {
    switch (focus) {
        case KeyFocus::Elsewhere: {
            // Two modal windows are worked with the jog keys: the head positioning window brings
            // the tool over the sensor with all four arrows (at the fine speeds), the A-axis home
            // offset window keeps left and right for its own axis.
            // A held key's repeats are not routed from another window: the jog began with the first
            // press, and while its refusal's message box has the keyboard each repeat would open
            // one more box.
            if (msg.bRepeat) {
                return false;
            }
            const bool vertical = msg.nVirtKey == VK_UP || msg.nVirtKey == VK_DOWN;
            const bool horizontal = msg.nVirtKey == VK_LEFT || msg.nVirtKey == VK_RIGHT;
            return (g_bFineJog != 0 && (vertical || horizontal)) || (g_bKeyJogInDialog != 0 && vertical);
        }
        case KeyFocus::TextField:
            // The field's own keys stay text and editing; the run keys still reach the machine.
            return msg.nVirtKey >= VK_F1 && msg.nVirtKey <= VK_F12;
        case KeyFocus::List:
            return msg.nVirtKey != VK_DELETE;
        case KeyFocus::MainWindow:
            return true;
    }
    return false;
}
