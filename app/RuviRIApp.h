#pragma once
// The application object: start-up as the single instance of its program folder, the document
// template that binds the one document to the main window of the shell, and the keyboard router
// that turns keys into commands of the document, the main frame and the operator panels, and into
// jog moves of the machine.
#include <functional>
#include <memory>

#include "app/card/JogHook.h"
#include "base/CommandNumbers.h"
#include "platform/mfc/Types.h"

class CCardCommands;
class CDocViewLink;
class CNewMotionCard;
class CRuviRIDoc;
class CSingleInstance;
class CPoint3D;
namespace ruviri {
class CardReleaseSubscription;
}

#ifndef WM_KEYDOWN
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_COMMAND 0x0111
#endif

// Virtual key codes of the keys the router knows.
enum VirtualKey : UINT {
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_DELETE = 46,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_NUMPAD1 = 97,
    VK_NUMPAD2 = 98,
    VK_NUMPAD3 = 99,
    VK_NUMPAD9 = 105,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F5 = 116,
    VK_F7 = 118,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F11 = 122,
    VK_F12 = 123,
};

// When a key's command is sent.
enum class KeyCondition {
    Always,
    Ctrl,
    ShiftWithoutCtrl,
    NoRun,          // no cutting run active
    NotType0NoRun,  // a machine of a type other than 0, no run active
    Type2Or4NoRun,
    NotType0,
};

// One key message as the router sees it: key-down or key-up of a virtual key, with the state of
// the Shift and Ctrl keys at that moment.
struct KeyMessage {
    UINT message = WM_KEYDOWN;
    UINT nVirtKey = 0;
    bool bShift = false;
    bool bCtrl = false;
    // Letters and Space typed into a text field stay text; the router leaves them alone.
    bool bTextInput = false;
    // A press repeated by the held key.
    bool bRepeat = false;
};

enum class CommandTarget { MainFrame, BottomPanel, LeftPanel };

// Where the router's commands go: the main frame registers one. Commands for the main frame that
// no sink takes go to the document.
class ICommandSink {
public:
    virtual ~ICommandSink() = default;
    // A WM_COMMAND with that identifier and no notification; true when it was handled.
    virtual bool SendCommand(CommandTarget target, UINT id) = 0;
    // The frame's cancel operation (Esc) and its full-screen toggle (F11).
    virtual void CancelOperation() = 0;
    virtual void ToggleFullScreen() = 0;
};

// The shell's part of the document template: it creates the main frame and its view for the
// document and shows the frame; a later instance's close request closes it.
struct DocumentTemplate {
    // Returns the document's view link, or null while the shell's view does not take requests.
    std::function<CDocViewLink*(CRuviRIDoc& document)> createFrame;
    std::function<void()> showMaximized;
    // Closes the main window as the operator's close does (a changed job is offered for saving
    // first); true when it closed. Without one a close request quits the application's event loop.
    std::function<bool()> closeMainWindow;
};

// The About box belongs to the window layer, which installs how to open it (modally) at start-up;
// returns the previous handler. Without one the About command does nothing.
std::function<void()> SetAboutBoxHandler(std::function<void()> handler);
// The height map dialog (ID_HEIGHT_MAP) likewise; without one the command is greyed.
std::function<void()> SetHeightMapHandler(std::function<void()> handler);

class CRuviRIApp {
public:
    CRuviRIApp();
    ~CRuviRIApp();
    CRuviRIApp(const CRuviRIApp&) = delete;
    CRuviRIApp& operator=(const CRuviRIApp&) = delete;

    // Takes over as the single instance, creates the document, lets the shell create and show its
    // main window, and starts a new job; FALSE when the new job cannot be started.
    BOOL InitInstance(const DocumentTemplate& documentTemplate);
    // Gives the instance lock up.
    int ExitInstance();
    // The keyboard router: TRUE for the keys it consumes.
    BOOL PreTranslateMessage(const KeyMessage& msg);

    // The application's own menu commands; TRUE when the identifier is one of them.
    BOOL OnCmdMsg(UINT id);
    // Whether OnCmdMsg takes the identifier; enabled then tells whether it may run now.
    bool QueryCommand(UINT id, bool& enabled) const;
    static constexpr UINT kAboutCommand = ID_APP_ABOUT;

    // The desktop settings of the original platform do not exist here: no effect, failure.
    BOOL SetDesktopOptions(BOOL enable);
    int SetDesktopWallpaper(const char* path, int style);
    // Asks for the primary screen's size and returns 1; the values are not kept.
    int GetScreenSize();
    // Starts a jog of the axis when the card may move (speed negated when positive is 0).
    void JogAxis(int axis, double speed, int positive, double ratio, const CPoint3D& pos);

    void SetCommandSink(ICommandSink* sink) { m_pCommandSink = sink; }
    // The motion card that the keys, the backup command and the machine type reach: InitInstance
    // takes the card that the main window created; null while there is none, and again once that
    // card has ended (ruviri::ReleaseCard), with the card commands made on it.
    void SetCard(CNewMotionCard* card) { m_pCard = card; }
    CNewMotionCard* GetCard() const { return m_pCard; }
    void SetJogHook(IJogHook* hook) { m_pJogHook = hook; }
    // The document of this run, or null before InitInstance.
    CRuviRIDoc* GetDocument() const { return m_pDocument.get(); }
    // Where main-frame commands go when no sink takes them; InitInstance points it at the document.
    void SetDocumentCommandHandler(std::function<bool(UINT id)> handler) {
        m_documentCommands = std::move(handler);
    }
    // Where bottom-panel commands go when no sink takes them: InitInstance points it at the card
    // commands (the run commands IDC_START_PAUSE and IDC_STOP) when a card object exists.
    void SetCardCommandHandler(std::function<bool(UINT id)> handler) { m_cardCommands = std::move(handler); }
    // The card commands that InitInstance made, or null.
    CCardCommands* GetCardCommands() const { return m_pCardCommands.get(); }
    // The view link that the shell gave, for the keys that act on the view; may be null.
    void SetViewLink(CDocViewLink* view) { m_pViewLink = view; }
    // The single-instance channel, through which outside programs also hand data blocks to the
    // main window; null before InitInstance and after ExitInstance.
    CSingleInstance* GetSingleInstance() const { return m_pInstance.get(); }
    // An instance guard that the program took before it read any file; InitInstance then uses it
    // instead of taking one itself.
    void AdoptSingleInstance(std::unique_ptr<CSingleInstance> instance);

    bool m_bInstanceFlag = false;
    bool m_bJogging = false;
    int m_nJogAxisLR = 29;
    int m_nJogAxisUD = 31;
    int m_nStopAxis1 = 1;
    int m_nStopAxis2 = 2;
    int m_bJogMode1 = 1;
    int m_bJogMode2 = 0;

    // A command to the main frame, the bottom panel or the left panel through the registered
    // sink; a main-frame command that no sink takes goes to the document.
    void SendCommand(CommandTarget target, UINT id);

private:
    void RouteKeyDown(const KeyMessage& msg);
    bool Holds(KeyCondition condition, const KeyMessage& msg) const;
    void RouteArrowKeys(const KeyMessage& msg);
    void MoveSelectionWithArrow(UINT key, bool ctrl);
    int MachineType() const;
    bool IsRunActive() const;

    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CRuviRIDoc> m_pDocument;
    CNewMotionCard* m_pCard = nullptr;
    ICommandSink* m_pCommandSink = nullptr;
    IJogHook* m_pJogHook = nullptr;
    CDocViewLink* m_pViewLink = nullptr;
    std::function<bool(UINT id)> m_documentCommands;
    std::unique_ptr<CCardCommands> m_pCardCommands;
    std::function<bool(UINT id)> m_cardCommands;
    std::unique_ptr<ruviri::CardReleaseSubscription> m_pCardRelease;
};
