// The camera window: construction, controls, data exchange, closing and the small handlers.
#include "dialogs/vision/camera/DialogCamera.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

#include "base/LangTable.h"
#include "controls/ImageButton.h"
#include "controls/ImageList.h"
#include "controls/LangQ.h"
#include "controls/Resources.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/win/TimeSource.h"
#include "dialogs/vision/calibration/DlgCameraSetting.h"
#include "vision/camera/CameraRunFlags.h"

// Builds the camera window and moves its settings between the parameter file, the record
// m_cameraData, the members and the numbered controls. On start-up the values run from file to
// record to members to controls. Small handlers read the controls back into the members, and
// closing or saving carries them on into the record and the file. The few values the capture
// thread needs are copied under a mutex by PublishCaptureSettings, so a change to one of them in
// the record takes effect there only after that call. Results for the window travel the other way
// as queued calls, because widgets may be touched only on the window's thread.
CDialogCamera* g_pCameraDlg = nullptr;
// Calling an empty std::function throws, so the button handlers test these three hooks before they
// use them.
std::function<QDialog*(CDialogCamera*)> g_pfnCreateCameraRatioDialog;
std::function<void(CDialogCamera*)> g_pfnRunFirstPointDialog;
std::function<void()> g_pfnRestartCameraDialog;

namespace {

// Atomic, so the panel can be registered and fetched on different threads. That covers the pointer
// only: whoever registers a panel must keep it alive until it is unregistered.
std::atomic<ICameraJobPanel*> g_pJobPanel{nullptr};

const QColor kBackground(239, 247, 253);  // 0xFDF7EF

// The window's layout: the picture on the left, the settings on the right. The smart search
// keeps only the picture by taking 520 px off the window's width.
constexpr int kWindowWidth = 1190;
constexpr int kWindowHeight = 640;
// The picture ends at x = 10 + 660 = 670, which leaves a 10 px gap. It is also the width that
// remains in the smart search (1190 - 520 = 670), so nothing placed from 680 on is visible then.
constexpr int kPanelLeft = 680;

// An arrow picture of our own for the jog buttons (direction in degrees, 0 = right) or, for the
// centre button, a ring.
QPixmap ArrowPicture(int degrees, bool ring) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 128, 0));
    painter.setPen(Qt::NoPen);
    if (ring) {
        // The ring is drawn in plain pixmap coordinates around (12, 12), so it has to return
        // before the painter is moved and turned for the arrow.
        painter.setPen(QPen(QColor(0, 128, 0), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 7, 7);
        painter.drawPoint(QPointF(12, 12));
        return pixmap;
    }
    // The origin goes to the middle of the 24 x 24 picture first, so that the rotation turns the
    // arrow about its own centre.
    painter.translate(12, 12);
    // Qt turns clockwise for positive angles because y points down, while degrees counts
    // counterclockwise. For 90 the tip (10, 0) lands at (0, -10), so the arrow points up.
    painter.rotate(-degrees);
    QPainterPath arrow;
    arrow.moveTo(10, 0);
    arrow.lineTo(0, -9);
    arrow.lineTo(0, -4);
    arrow.lineTo(-10, -4);
    arrow.lineTo(-10, 4);
    arrow.lineTo(0, 4);
    arrow.lineTo(0, 9);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return pixmap;
}

QString LangOr(int number, const char* fallback) {
    return LangQ(number, fallback);
}

}  // namespace

// The dialog becomes the control's Qt parent, so it deletes the control and x and y count from its
// top left corner. A control with id 0 gets no object name and cannot be found by number later.
QWidget* PlaceCameraControl(QWidget* dialog, QWidget* control, int id, int x, int y, int width, int height) {
    control->setParent(dialog);
    if (id != 0)
        control->setObjectName(QString::number(id));
    control->setGeometry(x, y, width, height);
    return control;
}

// Qt allows painting on a widget only during its paint event, so call this from the dialog's
// paintEvent.
void PaintCameraBackground(QWidget& dialog) {
    QPainter painter(&dialog);
    painter.fillRect(dialog.rect(), kBackground);
}

void SetCameraJobPanel(ICameraJobPanel* panel) {
    g_pJobPanel.store(panel);
}

// Returns null while no panel is registered.
ICameraJobPanel* GetCameraJobPanel() {
    return g_pJobPanel.load();
}

// The order matters: InitDialog looks up controls by number without a null check, so BuildControls
// must have run. LoadCameraPara publishes the capture settings before OpenCamera is called.
CDialogCamera::CDialogCamera(CNewMotionCard& card) : QDialog(nullptr), m_card(card) {
    setObjectName("347");
    setWindowTitle("Camera");
    BuildControls();
    InitDialog();
    m_pStorage = false;
    m_bGrabBusy = 0;
    m_bCameraOpen = false;
    m_bMarkFound = false;
    m_pRatioDlg = nullptr;
    m_bBarcodePosMode = 0;
    m_bMonoCamera = m_bBayerCamera = false;
    LoadCameraPara();
    Sleep(200);
    OpenCamera();
}

// The capture is closed and its thread joined before anything is deleted, because that thread
// works on this object's members and destroying a std::thread that is still joinable ends the
// program.
CDialogCamera::~CDialogCamera() {
    CloseCamera();
    JoinCaptureThread();
    delete m_pRatioDlg;
    m_pRatioDlg = nullptr;
    // The window owns the dots in these four lists, so a dot must not sit in two of them or be
    // deleted elsewhere while it is still listed.
    for (auto* list :
         {&m_vecExpectedMarks, &m_vecFoundMarks, &m_vecFrontEdgePoints, &m_vecReverseEdgePoints}) {
        for (CDot* dot : *list)
            delete dot;
        list->clear();
    }
    delete m_pReverseTransform;
    delete m_pMarkTransform;
    delete m_pFirstPoint;
    m_pFirstPoint = nullptr;
    // Cleared only if it still names this window; if a successor is already stored there, its
    // pointer survives.
    if (g_pCameraDlg == this)
        g_pCameraDlg = nullptr;
}

// Searches the child widgets by object name and gives null for an unknown number. Most callers
// here cast the result without testing it, so a number used in this code must have been placed by
// BuildControls.
QWidget* CDialogCamera::Control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void CDialogCamera::BuildControls() {
    resize(kWindowWidth, kWindowHeight);
    const auto place = [this](QWidget* w, int id, int x, int y, int width, int height) {
        w->setParent(this);
        w->setObjectName(QString::number(id));
        w->setGeometry(x, y, width, height);
        return w;
    };
    // The controls are created without a parent; place then hands them to the window, which
    // deletes them.
    m_staticImage = new QLabel;
    place(m_staticImage, 1564, 10, 10, 660, 620);
    m_staticImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticImage->setStyleSheet("background: black");
    // The label's size is kept in atomics as well, so another thread can read it without touching
    // the widget.
    m_pictureWidth = 660;
    m_pictureHeight = 620;

    const int x0 = kPanelLeft, x1 = kPanelLeft + 180, x2 = kPanelLeft + 340;
    m_btnPreview = new QPushButton("Preview");
    place(m_btnPreview, 1560, x0, 10, 110, 28);
    place(new QPushButton("Reached"), 1573, x0 + 120, 10, 110, 28);
    place(new QPushButton("Done"), 1574, x0 + 240, 10, 110, 28);
    place(new QPushButton("Stop"), 1572, x0 + 360, 10, 110, 28);
    place(new QPushButton("bar"), 1780, x0, 44, 110, 28);
    place(new QPushButton("restart"), 1489, x0 + 120, 44, 110, 28);

    // The group box is only a frame: the controls inside it are its siblings and use window
    // coordinates. It has to be placed before them, since later siblings lie on top and receive
    // the mouse.
    auto* group = new QGroupBox("Recognition parameters");
    place(group, 1853, x0, 80, 490, 250);
    place(new QLabel("Shape"), 1861, x0 + 10, 104, 150, 22);
    m_comboShape = new QComboBox;
    place(m_comboShape, 1960, x1, 102, 140, 24);
    place(new QLabel("radius"), 1854, x0 + 10, 134, 150, 22);
    place(new QLineEdit, 1568, x1, 132, 140, 24);
    place(new QLabel("recognition value"), 1855, x0 + 10, 164, 150, 22);
    place(new QLineEdit, 1570, x1, 162, 140, 24);
    place(new QLabel("step"), 1857, x0 + 10, 194, 150, 22);
    place(new QLineEdit, 1571, x1, 192, 140, 24);
    place(new QLabel("maximal angle"), 1856, x0 + 10, 224, 150, 22);
    place(new QLineEdit, 1569, x1, 222, 140, 24);
    place(new QCheckBox("high efficiency"), 1695, x0 + 10, 254, 160, 22);
    place(new QCheckBox("first point"), 1696, x1, 254, 120, 22);
    place(new QPushButton("..."), 2104, x1 + 125, 254, 30, 22);
    place(new QCheckBox("reverse"), 2083, x0 + 10, 284, 160, 22);
    place(new QCheckBox("barcode"), 2105, x1, 284, 120, 22);
    place(new QPushButton("..."), 2106, x1 + 125, 284, 30, 22);
    // Results of the last frame: offsets and radius in pixels.
    place(new QLineEdit, 1383, x2 + 10, 132, 120, 24);
    place(new QLineEdit, 1384, x2 + 10, 162, 120, 24);
    place(new QLineEdit, 2071, x2 + 10, 192, 120, 24);
    for (int id : {1383, 1384, 2071})
        static_cast<QLineEdit*>(Control(id))->setReadOnly(true);

    const char* directions[] = {"l", "r", "t", "b"};
    // The position in this array is the value of m_iSearchDir: l = 0, r = 1, t = 2, b = 3.
    // ReadControls and ShowDialogValues repeat the same order. Sharing one parent makes the four
    // buttons exclude each other.
    const int radioIds[] = {1054, 1056, 1057, 1058};
    for (int k = 0; k < 4; ++k)
        place(new QRadioButton(directions[k]), radioIds[k], x2 + 10 + 36 * k, 222, 34, 22);

    place(new QLabel("rotate"), 1575, x0, 344, 80, 22);
    m_comboRotate = new QComboBox;
    place(m_comboRotate, 1576, x0 + 90, 342, 100, 24);
    // The record stores the index and not the angle, so 270 degrees is kept as 3.
    m_comboRotate->addItems({"0", "90", "180", "270"});
    place(new QLabel("exposure"), 1913, x0, 376, 80, 22);
    m_sliderExposure = new QSlider(Qt::Horizontal);
    place(m_sliderExposure, 1912, x0 + 90, 374, 390, 26);

    place(new QPushButton("Camera para"), 1636, x0, 410, 140, 28);
    place(new QPushButton("Recognition para"), 1637, x0 + 150, 410, 160, 28);
    place(new QLabel("set ratio"), 1693, x0, 446, 140, 22);
    place(new QPushButton("set"), 1694, x0 + 150, 444, 80, 26);

    // The jog buttons and the centre button, with arrow pictures of our own.
    m_arrowImages = std::make_unique<CImageList>();
    // The order of the Add calls fixes the image numbers that are passed to jog below.
    m_arrowImages->Create(24, 24, CImageList::ILC_COLOR32 | CImageList::ILC_MASK, 0, 1);
    m_arrowImages->Add(ArrowPicture(90, false));   // 0 up
    m_arrowImages->Add(ArrowPicture(270, false));  // 1 down
    m_arrowImages->Add(ArrowPicture(180, false));  // 2 left
    m_arrowImages->Add(ArrowPicture(0, false));    // 3 right
    m_arrowImages->Add(ArrowPicture(0, true));     // 4 centre
    // The button comes in by reference to the member pointer, so the call both creates the control
    // and fills the member. The buttons get a plain pointer to the image list, which stays owned
    // by m_arrowImages.
    const auto jog = [&](ImageButton*& button, int id, int image, int x, int y) {
        button = new ImageButton;
        place(button, id, x, y, 44, 40);
        button->SetImageList(m_arrowImages.get());
        button->SetImageIndex(image);
    };
    // The buttons form a cross around (980, 524). Each is 44 x 40, so steps of 50 across and 44
    // down leave gaps of 6 and 4 px.
    const int cx = x0 + 300, cy = 480;
    jog(m_btnUp, 1026, 0, cx, cy);
    jog(m_btnDown, 1028, 1, cx, cy + 88);
    jog(m_btnLeft, 1577, 2, cx - 50, cy + 44);
    jog(m_btnRight, 1492, 3, cx + 50, cy + 44);
    jog(m_btnCentre, 1578, 4, cx, cy + 44);

    // Arrow keys never move the focus between the controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The loop above reaches only children that exist by now, so new controls must be placed
    // before it. The window itself is filtered too.
    installEventFilter(this);

    connect(m_btnPreview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(static_cast<QPushButton*>(Control(1572)), &QPushButton::clicked, this, [this] { OnStop(); });
    connect(static_cast<QPushButton*>(Control(1573)), &QPushButton::clicked, this, [this] { OnReached(); });
    connect(static_cast<QPushButton*>(Control(1574)), &QPushButton::clicked, this, [this] { OnDone(); });
    for (int id : {1577, 1492, 1026, 1028})
        connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
                [this, id] { OnJogButton(id); });
    connect(m_btnCentre, &QPushButton::clicked, this, [this] { OnCentreButton(); });
    connect(static_cast<QPushButton*>(Control(1780)), &QPushButton::clicked, this,
            [this] { OnBarcodeRestart(); });
    connect(static_cast<QPushButton*>(Control(2106)), &QPushButton::clicked, this,
            [this] { OnBarcodePosition(); });
    // The restart deletes this very window, so it must not run inside the window's own click
    // handler. It is queued on qApp and captures nothing, which lets it run after the handler has
    // returned and outlive the window. While g_dwCutThreadId[0] is not zero the click does
    // nothing.
    connect(static_cast<QPushButton*>(Control(1489)), &QPushButton::clicked, this, [] {
        if (g_dwCutThreadId[0].load() == 0 && g_pfnRestartCameraDialog)
            QMetaObject::invokeMethod(
                qApp, [] { g_pfnRestartCameraDialog(); }, Qt::QueuedConnection);
    });
    // SaveCameraPara collects the controls itself, so nothing has to be read first.
    connect(static_cast<QPushButton*>(Control(1637)), &QPushButton::clicked, this,
            [this] { SaveCameraPara(); });
    connect(static_cast<QPushButton*>(Control(1636)), &QPushButton::clicked, this, [this] {
        // With the plain video device as the source the settings dialog does not open.
        if (UsesVideoDevice())
            return;
        CDlgCameraSetting dialog(m_pCamera, this, this);
        dialog.exec();
        show();
        activateWindow();
    });
    connect(static_cast<QPushButton*>(Control(1694)), &QPushButton::clicked, this, [this] {
        // Created at the first click and kept; later clicks show the same dialog again. The
        // destructor deletes it.
        if (m_pRatioDlg == nullptr && g_pfnCreateCameraRatioDialog)
            m_pRatioDlg = g_pfnCreateCameraRatioDialog(this);
        if (m_pRatioDlg != nullptr) {
            m_pRatioDlg->show();
            m_pRatioDlg->activateWindow();
        }
        if (!UsesVideoDevice())
            g_bTwoMarkMode = 1;
    });
    connect(static_cast<QPushButton*>(Control(2104)), &QPushButton::clicked, this, [this] {
        if (g_pfnRunFirstPointDialog)
            g_pfnRunFirstPointDialog(this);
        show();
    });
    // Only the members change here; the record gets radius and threshold when TakeDialogValues
    // runs. The boxes for step and maximal angle have no handler of their own and are picked up by
    // the next ReadControls.
    for (int id : {1568, 1570})
        connect(static_cast<QLineEdit*>(Control(id)), &QLineEdit::editingFinished, this,
                [this] { ReadControls(); });
    // ReadControls also takes over radius and threshold, which still belong to the old shape, so
    // both are then replaced by the record's values for the new one. Numbers typed for the old
    // shape and not yet saved are dropped. The activated signal comes only from the user, so
    // ShowDialogValues does not trigger this handler again.
    connect(m_comboShape, &QComboBox::activated, this, [this](int index) {
        ReadControls();
        const int shape = std::clamp(index, 0, 2);
        m_iShape = shape;
        m_cameraData.m_iShape = shape;
        m_iThreshold = m_cameraData.m_iThreadsholdValue[shape];
        m_dRadius = m_cameraData.m_dradiusForLocaitionPt[shape];
        ShowDialogValues();
    });
    connect(static_cast<QCheckBox*>(Control(1695)), &QCheckBox::clicked, this, [this] {
        ReadControls();
        m_cameraData.m_bStarthighEfficientLocate = m_bHighEfficiency;
    });
    // Published at once, so the capture thread gets the new value without waiting for a save.
    connect(static_cast<QCheckBox*>(Control(2083)), &QCheckBox::clicked, this, [this] {
        ReadControls();
        m_cameraData.m_bCameraReverse = m_bReverse;
        PublishCaptureSettings();
    });
    for (int id : {1054, 1056, 1057, 1058})
        connect(static_cast<QRadioButton*>(Control(id)), &QRadioButton::clicked, this, [this] {
            ReadControls();
            m_cameraData.m_iSearchDir = m_iSearchDir;
            PublishCaptureSettings();
        });
    // The rotation has no member of its own and goes straight into the record.
    connect(m_comboRotate, &QComboBox::activated, this, [this](int index) {
        m_cameraData.m_combo_RotateAngle = index;
        PublishCaptureSettings();
    });
    connect(static_cast<QCheckBox*>(Control(1696)), &QCheckBox::clicked, this, [this](bool on) {
        // While m_bContinue2Cut is set the first point cannot be switched off. The box has already
        // changed when clicked arrives, so it is checked again; setChecked does not emit clicked,
        // so the handler is not re-entered.
        if (!on && m_card.m_Para.m_bContinue2Cut) {
            static_cast<QCheckBox*>(Control(1696))->setChecked(true);
            return;
        }
        ReadControls();
        m_cameraData.m_bFindFirstPoint = m_bFirstPoint;
        // The global pointer can be null or name another window, so that window's record is set
        // separately.
        if (g_pCameraDlg != nullptr)
            g_pCameraDlg->m_cameraData.m_bFindFirstPoint = m_bFirstPoint;
        Control(2104)->setVisible(m_bFirstPoint != 0);
    });
    // Switching the barcode on sets m_bContinue2Cut, which locks the first point box in its
    // checked state; switching it off clears the flag and releases that box.
    connect(static_cast<QCheckBox*>(Control(2105)), &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            m_card.m_Para.m_bContinue2Cut = 0;
        ReadControls();
        m_cameraData.m_bAutoBarcodeFileName = m_bBarcode;
        if (g_pCameraDlg != nullptr)
            g_pCameraDlg->m_cameraData.m_bAutoBarcodeFileName = m_bBarcode;
        Control(2106)->setVisible(m_bBarcode != 0);
        if (on) {
            m_card.m_Para.m_bCLoseFileDlg = 1;
            m_card.m_Para.m_bContinue2Cut = 1;
        }
    });
    // sliderMoved comes only while the handle is dragged.
    connect(m_sliderExposure, &QSlider::sliderMoved, this,
            [this](int position) { OnExposureSlider(position); });
    // Covers keys, the wheel and clicks beside the handle. The slider's value is not updated yet
    // at this moment, so sliderPosition is read instead. The isSliderDown test keeps a drag from
    // being handled twice.
    connect(m_sliderExposure, &QSlider::actionTriggered, this, [this](int) {
        if (!m_sliderExposure->isSliderDown())
            OnExposureSlider(m_sliderExposure->sliderPosition());
    });
}

// Each row gives a control number, a text number and the English fallback. Controls without a row,
// such as the rotate and exposure labels, keep the text given by BuildControls.
void CDialogCamera::SetTexts() {
    setWindowTitle(LangOr(178, "Camera"));
    const struct {
        int control, text;
        const char* fallback;
    } texts[] = {
        {1573, 179, "Reached"},
        {1574, 1609, "Done"},
        {1572, 180, "Stop"},
        {1853, 181, "Recognition parameters"},
        {1854, 182, "radius"},
        {1855, 183, "recognition value"},
        {1695, 184, "high efficiency"},
        {1696, 1042, "first point"},
        {1636, 185, "Camera para"},
        {1637, 866, "Recognition para"},
        {1780, 187, "bar"},
        {1857, 863, "step"},
        {1856, 864, "maximal angle"},
        {1693, 915, "set ratio"},
        {1694, 917, "set"},
        {1861, 1147, "Shape"},
        {2083, 1209, "reverse"},
        {2105, 1273, "barcode"},
        {1489, 1509, "restart"},
    };
    for (const auto& t : texts) {
        QWidget* w = Control(t.control);
        const QString text = LangOr(t.text, t.fallback);
        // QAbstractButton covers push buttons and check boxes alike. A number without a control
        // yields null in all three casts and is skipped.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(text);
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(text);
    }
}

void CDialogCamera::InitDialog() {
    setWindowIcon(LoadIconResource(128));
    LoadCameraPara();
    // The shape from the file indexes the per-shape values and the combo box, so it is forced into
    // 0 to 2: a 5 becomes 2, a -1 becomes 0.
    const int shape = std::clamp(m_cameraData.m_iShape, 0, 2);
    m_iShape = shape;
    m_comboShape->clear();
    // The order of the entries defines the shape numbers: circle 0, square 1, cross 2.
    m_comboShape->addItems({LangOr(1148, "circle"), LangOr(1149, "square"), LangOr(1150, "cross")});
    m_iThreshold = m_cameraData.m_iThreadsholdValue[shape];
    m_dRadius = m_cameraData.m_dradiusForLocaitionPt[shape];
    // The millimetres per pixel grow linearly with the height: m_dRatio = a * h + b, with h the
    // material plus the bin thickness. With a = 0.001, b = 0.02 and h = 10 the ratio is 0.03, so
    // an offset of 100 pixels is 3 mm.
    UpdateRatio(m_cameraData.m_a, m_cameraData.m_b,
                m_card.m_Para.m_dMaterialThickness + m_card.m_Para.m_dbinThickness);
    m_bHighEfficiency = m_cameraData.m_bStarthighEfficientLocate;
    m_iSearchDir = m_cameraData.m_iSearchDir;
    m_bFirstPoint = m_cameraData.m_bFindFirstPoint;
    m_bBarcode = m_cameraData.m_bAutoBarcodeFileName;
    m_bReverse = m_cameraData.m_bCameraReverse;
    // The record keeps the step in millimetres, while the member and its box hold it in the
    // display unit. TakeDialogValues converts it back.
    m_dStepDis = MmToUnit(m_cameraData.m_dStepDis);
    m_iMaxAngle = m_cameraData.m_iRotationAngle;
    Control(2104)->setVisible(m_bFirstPoint != 0);
    Control(2106)->setVisible(m_bBarcode != 0);
    Control(1780)->setEnabled(false);
    Control(1780)->setVisible(false);
    SetTexts();
    m_bSmartSearch = 0;
    m_bEdgeMode = 0;
    m_iEdgeAxis = 0;
    // The direction radios belong to the edge mode; timer 0 keeps them so from here on.
    for (int id : {1054, 1056, 1057, 1058})
        Control(id)->setVisible(false);
    // Comes after the shape list is filled, because an entry can only be selected once it exists.
    ShowDialogValues();
    // The new minimum moves the slider from 0 to 1000 without a call to OnExposureSlider, since
    // only user actions are connected to it.
    m_sliderExposure->setRange(1000, 100000);
    m_sliderExposure->setPageStep(1000);
    m_iTimer0 = startTimer(100);
}

// Fills and publishes the record only; members and controls keep their old values until they are
// set from it.
void CDialogCamera::LoadCameraPara() {
    m_cameraData.Load(CameraParaFilePath());
    PublishCaptureSettings();
}

// The controls win over the record: their contents are taken in before the file is written. It
// reads widgets, so it belongs on the window's thread.
void CDialogCamera::SaveCameraPara() {
    TakeDialogValues();
    m_cameraData.Save(CameraParaFilePath());
}

// One lock covers all four values, so the capture thread cannot see a mixture of old and new ones.
void CDialogCamera::PublishCaptureSettings() {
    std::lock_guard<std::mutex> lock(m_hSettingsMutex);
    m_captureSettings.matchDegree = m_cameraData.matchDegree;
    m_captureSettings.reverse = m_cameraData.m_bCameraReverse;
    m_captureSettings.searchDir = m_cameraData.m_iSearchDir;
    m_captureSettings.rotateIndex = m_cameraData.m_combo_RotateAngle;
}

// The copy is made before the lock is released, so the caller can use it without locking.
CDialogCamera::CaptureSettings CDialogCamera::CaptureSettingsCopy() const {
    std::lock_guard<std::mutex> lock(m_hSettingsMutex);
    return m_captureSettings;
}

void CDialogCamera::ReadControls() {
    const auto real = [this](int id, double fallback) {
        bool ok = false;
        const double v = static_cast<QLineEdit*>(Control(id))->text().toDouble(&ok);
        return ok ? v : fallback;
    };
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked() ? 1 : 0; };
    m_dRadius = real(1568, m_dRadius);
    // Fractions are cut off and the range is limited: "12.7" gives 12 and "300" gives 255. The box
    // keeps the typed text until ShowDialogValues runs.
    m_iThreshold = std::clamp(static_cast<int>(real(1570, m_iThreshold)), 0, 255);
    m_bHighEfficiency = checked(1695);
    m_dStepDis = real(1571, m_dStepDis);
    m_iMaxAngle = static_cast<int>(real(1569, m_iMaxAngle));
    m_bFirstPoint = checked(1696);
    // A combo box without a selection reports -1, which becomes shape 0.
    m_iShape = std::clamp(m_comboShape->currentIndex(), 0, 2);
    m_bReverse = checked(2083);
    m_bBarcode = checked(2105);
    // If none of the four is checked, m_iSearchDir keeps its value.
    const int radios[] = {1054, 1056, 1057, 1058};
    for (int k = 0; k < 4; ++k)
        if (static_cast<QRadioButton*>(Control(radios[k]))->isChecked())
            m_iSearchDir = k;
}

void CDialogCamera::TakeDialogValues() {
    ReadControls();
    // Radius and threshold are stored per shape, so they go into the place of the shape that
    // ReadControls has just read; the other shapes' values stay as they are.
    const int shape = m_iShape;
    m_cameraData.m_iShape = shape;
    m_cameraData.m_iThreadsholdValue[shape] = m_iThreshold;
    m_cameraData.m_dradiusForLocaitionPt[shape] = m_dRadius;
    m_cameraData.m_bStarthighEfficientLocate = m_bHighEfficiency;
    m_cameraData.m_iSearchDir = m_iSearchDir;
    m_cameraData.m_bAutoBarcodeFileName = m_bBarcode;
    m_cameraData.m_bCameraReverse = m_bReverse;
    m_cameraData.m_bFindFirstPoint = m_bFirstPoint;
    m_cameraData.m_dStepDis = UnitToMm(m_dStepDis);
    m_cameraData.m_iRotationAngle = m_iMaxAngle;
    m_cameraData.m_combo_RotateAngle = std::max(0, m_comboRotate->currentIndex());
    PublishCaptureSettings();
}

// None of these setters emits the clicked, activated or editingFinished signals the handlers use,
// so filling the controls changes nothing in the record.
void CDialogCamera::ShowDialogValues() {
    const auto setText = [this](int id, const QString& text) {
        static_cast<QLineEdit*>(Control(id))->setText(text);
    };
    const auto setCheck = [this](int id, int value) {
        static_cast<QCheckBox*>(Control(id))->setChecked(value != 0);
    };
    // Shows six significant digits, and the next ReadControls takes the shown text back:
    // 12.3456789 appears as 12.3457 and is 12.3457 from then on.
    setText(1568, QString::number(m_dRadius.load()));
    setText(1570, QString::number(m_iThreshold.load()));
    setText(1571, QString::number(m_dStepDis));
    setText(1569, QString::number(m_iMaxAngle));
    setCheck(1695, m_bHighEfficiency);
    setCheck(1696, m_bFirstPoint);
    setCheck(2083, m_bReverse);
    setCheck(2105, m_bBarcode);
    m_comboShape->setCurrentIndex(m_iShape);
    const int radios[] = {1054, 1056, 1057, 1058};
    // A direction outside 0 to 3 leaves the radio buttons as they are.
    if (m_iSearchDir >= 0 && m_iSearchDir < 4)
        static_cast<QRadioButton*>(Control(radios[m_iSearchDir]))->setChecked(true);
    m_comboRotate->setCurrentIndex(std::clamp(m_cameraData.m_combo_RotateAngle, 0, 3));
}

// Number and text are copied into the queued call, and the control is looked up when the call runs
// on the window's thread. A call still waiting when the window is destroyed is dropped by Qt.
void CDialogCamera::PostControlText(int controlId, const QString& text) {
    QMetaObject::invokeMethod(
        this,
        [this, controlId, text] {
            // Only edit boxes and labels are served; for other controls the text is ignored.
            if (auto* edit = qobject_cast<QLineEdit*>(Control(controlId)))
                edit->setText(text);
            else if (auto* label = qobject_cast<QLabel*>(Control(controlId)))
                label->setText(text);
        },
        Qt::QueuedConnection);
}

// Must run on the window's thread because it sets the label. The lock covers just the stored copy,
// so ShownPicture does not wait for the drawing.
void CDialogCamera::ShowPicture(const QImage& picture) {
    {
        std::lock_guard<std::mutex> lock(m_hPictureMutex);
        m_lastPicture = picture;
    }
    m_staticImage->setPixmap(QPixmap::fromImage(picture));
}

QImage CDialogCamera::ShownPicture() const {
    std::lock_guard<std::mutex> lock(m_hPictureMutex);
    return m_lastPicture;
}

bool CDialogCamera::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows the key before the control sees it, so the arrows also do not
        // move the cursor in the edit boxes or the exposure slider.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDialogCamera::paintEvent(QPaintEvent* event) {
    // The background goes first, since whatever is painted later covers it.
    PaintCameraBackground(*this);
    QDialog::paintEvent(event);
}

void CDialogCamera::closeEvent(QCloseEvent* event) {
    // In barcode position mode the close button only ends the smart search: the window stays open
    // and nothing is saved.
    if (m_bBarcodePosMode) {
        SetSmartSearch(false);
        event->ignore();
        return;
    }
    // Closing during a smart search ends that search and then goes on with the normal close. If no
    // barcode was read, g_iRunStatusFlags[1] is set as well.
    if (m_bSmartSearch) {
        hide();
        SetSmartSearch(false);
        if (!m_bBarcodeRead)
            g_iRunStatusFlags[1] = 1;
    }
    // From here the window really closes: the flags m_bClosed and g_bLocatingAbort are raised and
    // the settings are written. The object itself stays alive and the capture is not stopped here.
    m_bClosed = true;
    TakeDialogValues();
    g_bLocatingAbort = 1;
    SaveCameraPara();
    QDialog::closeEvent(event);
}

void CDialogCamera::timerEvent(QTimerEvent* event) {
    // A timer number of 0 means that timer 1 is not running, so it must not match.
    if (event->timerId() == m_iTimer1 && m_iTimer1 != 0)
        ReadBarcode();
    // m_bEdgeMode is an atomic that another thread may change without touching widgets. Each tick
    // brings the radio buttons in line with it, about 100 ms later at most while the window's
    // thread is free.
    for (int id : {1054, 1056, 1057, 1058})
        Control(id)->setVisible(m_bEdgeMode != 0);
    QDialog::timerEvent(event);
}

bool CDialogCamera::BarcodeTimerRunning() const {
    return m_iTimer1 != 0;
}
