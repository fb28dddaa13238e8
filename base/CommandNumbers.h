// The numbers windows and threads tell each other what to do by: the command numbers of menus,
// keys and buttons (what a WM_COMMAND carries, kept as the action data of the menus) and the
// private window messages passed between windows and threads. Each number is named here once;
// the menu tables, key tables, senders and handlers all use these names. The numbers themselves
// are fixed: stored shortcuts, outside programs and the controls' object names carry them.
#pragma once

// --- Private window messages (the platform's first free message number and above) ------------

inline constexpr unsigned WM_USER = 0x0400;

// To the main frame: a text from any thread, shown in an information box.
inline constexpr unsigned WM_SHOW_TEXT_MESSAGE = WM_USER + 2001;
// To the main view: a long operation of the document begins (the progress dialog opens).
inline constexpr unsigned WM_VIEW_PROGRESS_BEGIN = WM_USER + 133;
// To the main view: the long operation ended (the progress dialog closes).
inline constexpr unsigned WM_VIEW_PROGRESS_END = WM_USER + 134;
// To the main view: the document's pages changed.
inline constexpr unsigned WM_VIEW_PAGES_CHANGED = WM_USER + 135;
// To the main view: replace the camera dialog by a new one that previews at once.
inline constexpr unsigned WM_RESTART_CAMERA = WM_USER + 136;
// To the drag-and-drop list's parent: the left button went up over the list.
inline constexpr unsigned WM_LIST_BUTTON_UP = WM_USER + 140;
// To the tool-setting window: the automatic run measured the tool.
inline constexpr unsigned WM_TOOL_MEASURED = WM_USER + 141;

// --- Thread messages to the runs (posted to the thread that runs the job) -------------------

// The runs' poll takes only the messages of this range.
inline constexpr unsigned kMsgRunFirst = WM_USER + 100;
inline constexpr unsigned kMsgRunLast = WM_USER + 120;
// Pause the running operation.
inline constexpr unsigned kMsgPause = WM_USER + 101;
// Go on after a pause (card 1, card 2).
inline constexpr unsigned kMsgResume = WM_USER + 102;
inline constexpr unsigned kMsgResumeCard2 = WM_USER + 112;
// Stop the run; stop the second worker.
inline constexpr unsigned kMsgStop = WM_USER + 103;
inline constexpr unsigned kMsgStopSecondWorker = WM_USER + 113;

// --- Commands the machine and other windows send to the bottom control panel ------------------
// (the panel's buttons; the command of a button is its control number)

// Start or continue the job when the panel shows the stopped state, pause it otherwise.
inline constexpr unsigned IDC_START_PAUSE = 1545;
// Stop the job.
inline constexpr unsigned IDC_STOP = 1544;
// Return to the origin when X and Y are homed, home otherwise.
inline constexpr unsigned IDC_RETURN_TO_ORIGIN = 1549;
// Home the current head's lift axes.
inline constexpr unsigned IDC_HOME_LIFT = 1525;
// Go to the table origin (F8).
inline constexpr unsigned IDC_GO_TABLE_ORIGIN = 1528;
// The head buttons (F1 to F4).
inline constexpr unsigned IDC_HEAD1 = 1183;
inline constexpr unsigned IDC_HEAD2 = 1184;
inline constexpr unsigned IDC_HEAD3 = 1188;
inline constexpr unsigned IDC_HEAD4 = 1186;
// The view's display reset (Ctrl+Q).
inline constexpr unsigned IDC_RESET_DISPLAY = 1689;

// --- Commands the keys send to the left panel's button bar ------------------------------------

// The document's operation on its selected curves (Shift+A).
inline constexpr unsigned IDC_JOIN_SELECTED = 1935;
// The drag mode from the bar (Ctrl+M).
inline constexpr unsigned IDC_MOVE_SELECTED = 1682;

// --- Commands the runs send to the main window ------------------------------------------------

// The run goes on after a pause from the machine's panel.
inline constexpr unsigned ID_RUN_PANEL_RESUMED = 1494;
// The machine's panel paused the run.
inline constexpr unsigned ID_RUN_PANEL_PAUSED = 1495;
// The machine's panel stopped the run.
inline constexpr unsigned ID_RUN_PANEL_STOPPED = 1496;
// The run is paused (the paused marker is set first).
inline constexpr unsigned ID_RUN_PAUSED = IDC_START_PAUSE;
// An alarm input stopped the run.
inline constexpr unsigned ID_RUN_ALARM = IDC_STOP;

// --- Commands to other windows ----------------------------------------------------------------

// To the camera dialog: its "Preview" button (starts the capture).
inline constexpr unsigned IDC_CAMERA_PREVIEW = 1560;
// To the height-map dialog: the probing ended; redraw the grid.
inline constexpr unsigned IDC_HEIGHT_MAP_PROBED = 1490;

// --- The platform's standard commands ---------------------------------------------------------

inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_APP_ABOUT = 57664;

// --- The view's commands ----------------------------------------------------------------------

// Navigation: zoom, pan and rotate drags (each toggles its mode), fits, the zoom window, axes.
inline constexpr unsigned ID_VIEW_ZOOM_DRAG = 32774;
inline constexpr unsigned ID_VIEW_PAN_DRAG = 32775;
inline constexpr unsigned ID_VIEW_ROTATE_DRAG = 32776;
inline constexpr unsigned ID_VIEW_FIT_SIZE = 32777;
inline constexpr unsigned ID_VIEW_FIT_TABLE = 33011;
// Leave the navigation mode ("Exit operate", and the same without a caption).
inline constexpr unsigned ID_VIEW_EXIT_OPERATE = 32785;
inline constexpr unsigned ID_VIEW_EXIT_MODE = 32979;
inline constexpr unsigned ID_VIEW_ZOOM_WINDOW = 32829;
inline constexpr unsigned ID_VIEW_SHOW_AXES = 32791;
// Accepted; does nothing.
inline constexpr unsigned ID_VIEW_NOTHING = 32787;
// The origin menu: the stop point, the move to the pressed point, the origins, the background.
inline constexpr unsigned ID_SET_STOP_POINT = 33022;
inline constexpr unsigned ID_CANCEL_STOP_POINT = 33023;
inline constexpr unsigned ID_MOVE_HERE = 33025;
inline constexpr unsigned ID_ORIGIN_CURRENT = 33027;
inline constexpr unsigned ID_ADD_ORIGIN = 33178;
inline constexpr unsigned ID_CLEAR_BACK_IMAGE = 33266;
// Accepted; does nothing.
inline constexpr unsigned ID_ORIGIN_NOTHING = 33173;
// The generated origin items: assign the selection to origin n + 1 (the first, 50000, is the
// table origin), delete further origin n, move further origin n to the machine position.
inline constexpr unsigned ID_ASSIGN_ORIGIN_FIRST = 50000;
inline constexpr unsigned ID_DELETE_ORIGIN_FIRST = 51000;
inline constexpr unsigned ID_MOVE_ORIGIN_FIRST = 52000;
// Each range holds this many numbers.
inline constexpr unsigned kOriginCommandCount = 30;
// Language 1 (English) or 2 (the other language); the language files from the workbook, and
// the workbook opened.
inline constexpr unsigned ID_LANGUAGE_ENGLISH = 33207;
inline constexpr unsigned ID_LANGUAGE_OTHER = 33208;
inline constexpr unsigned ID_UPDATE_LANGUAGE_FILES = 33291;
inline constexpr unsigned ID_OPEN_LANGUAGE_WORKBOOK = 33293;
// The display unit.
inline constexpr unsigned ID_UNIT_MM = 33296;
inline constexpr unsigned ID_UNIT_INCH = 33297;

// --- The application's and the main frame's commands ------------------------------------------

inline constexpr unsigned ID_HEIGHT_MAP = 33080;
inline constexpr unsigned ID_BACKUP_SYSTEM_PARAMETERS = 33112;
// The menu item is inactive; does nothing.
inline constexpr unsigned ID_IMPORT_SYSTEM_PARAMETERS = 33114;
// Accepted; do nothing.
inline constexpr unsigned ID_APP_NOTHING_A = 33076;
inline constexpr unsigned ID_APP_NOTHING_B = 33078;
inline constexpr unsigned ID_FRAME_NOTHING = 32814;
// The large camera dialog and the large cutting machine's window.
inline constexpr unsigned ID_BIG_CAMERA = 33362;
inline constexpr unsigned ID_LARGE_CUT_MACHINE = 33363;

// --- The document's commands ------------------------------------------------------------------

// Undo and redo.
inline constexpr unsigned ID_UNDO = 33109;
inline constexpr unsigned ID_REDO = 33110;
// Selection: the start-point pick, delete (menu and Delete key), all, by name, by colour, reset.
inline constexpr unsigned ID_START_POINT = 32808;
inline constexpr unsigned ID_DELETE_SELECTION = 32827;
inline constexpr unsigned ID_DELETE_KEY = 32828;
inline constexpr unsigned ID_SELECT_ALL = 32889;
inline constexpr unsigned ID_SELECT_BY_NAME = 33352;
inline constexpr unsigned ID_SELECT_BY_COLOR = 33353;
inline constexpr unsigned ID_CLEAR_SELECTION = 33361;
// The curve lists.
inline constexpr unsigned ID_COMBINE = 32913;
inline constexpr unsigned ID_DISCRETIZE = 32914;
inline constexpr unsigned ID_INVERT = 32918;
inline constexpr unsigned ID_STITCH = 33132;
inline constexpr unsigned ID_PAIR = 33021;
inline constexpr unsigned ID_INOUT_REVERSE = 33095;
inline constexpr unsigned ID_GROUP = 33119;
inline constexpr unsigned ID_UNGROUP = 33121;
inline constexpr unsigned ID_ARRAY = 33284;
// Cutters (F1 to F4, F9 no cutter) and line attributes (scoring, creasing).
inline constexpr unsigned ID_ASSIGN_HEAD1 = 33039;
inline constexpr unsigned ID_ASSIGN_HEAD2 = 33040;
inline constexpr unsigned ID_ASSIGN_HEAD3 = 33172;
inline constexpr unsigned ID_ASSIGN_HEAD4 = 33065;
inline constexpr unsigned ID_CLEAR_CUTTER = 33092;
inline constexpr unsigned ID_CLINED_ON = 33063;
inline constexpr unsigned ID_CLINED_OFF = 33155;
inline constexpr unsigned ID_CREASE_MINUS = 33137;
inline constexpr unsigned ID_CREASE_ZERO = 33139;
inline constexpr unsigned ID_CREASE_PLUS = 33141;
// Names and depths.
inline constexpr unsigned ID_CURVE_NAME = 33337;
inline constexpr unsigned ID_MODIFY_DEPTH = 33338;
// Files.
inline constexpr unsigned ID_OPEN_FILE = 32779;
inline constexpr unsigned ID_SAVE_FILE = 32992;
inline constexpr unsigned ID_OPEN_CUTTING_CURVE_FILE = 32993;
inline constexpr unsigned ID_IMPORT = 33211;
inline constexpr unsigned ID_IMPORT_FOLDER = 33336;
// Alignment against the first selected curve.
inline constexpr unsigned ID_ALIGN_TOP = 33148;
inline constexpr unsigned ID_ALIGN_BOTTOM = 33149;
inline constexpr unsigned ID_ALIGN_LEFT = 33150;
inline constexpr unsigned ID_ALIGN_RIGHT = 33151;
inline constexpr unsigned ID_ALIGN_CENTRE_X = 33152;
inline constexpr unsigned ID_ALIGN_CENTRE_Y = 33153;
inline constexpr unsigned ID_ALIGN_CENTRES = 33156;
// Curve edits without undo, and the grade of division pieces (A to F).
inline constexpr unsigned ID_START_AT_CORNER = 33055;
inline constexpr unsigned ID_OFFSET_CURVES = 33068;
inline constexpr unsigned ID_CLEAR_INFILL = 33085;
inline constexpr unsigned ID_MARK_ROUGH = 33129;
inline constexpr unsigned ID_INFILL = 33244;
inline constexpr unsigned ID_ONE_LINE = 33294;
inline constexpr unsigned ID_GRADE_A = 33324;
inline constexpr unsigned ID_GRADE_B = 33325;
inline constexpr unsigned ID_GRADE_C = 33326;
inline constexpr unsigned ID_GRADE_D = 33327;
inline constexpr unsigned ID_GRADE_E = 33328;
inline constexpr unsigned ID_GRADE_F = 33329;
inline constexpr unsigned ID_NAME_PARTS = 33331;
inline constexpr unsigned ID_EXTEND_LENGTH = 33335;
// Replacements.
inline constexpr unsigned ID_DOT_LINE = 33339;
// Hand-over commands: nesting (from the curve menu and from the origin menu), contour analysis,
// the nesting client view, cut at a point, the log file, the inkjet coder, the shortcut help,
// the cutter parameters, the large machine, the plot settings and the circle fit.
inline constexpr unsigned ID_NEST_TASK = 33270;
inline constexpr unsigned ID_NEST_TASK_ORIGIN = 33269;
inline constexpr unsigned ID_CONTOUR = 33283;
inline constexpr unsigned ID_NEST_CLIENT_VIEW = 33310;
inline constexpr unsigned ID_CUT_DOT = 33340;
inline constexpr unsigned ID_CHECK_LOG_FILE = 33341;
inline constexpr unsigned ID_PAINTER = 33342;
inline constexpr unsigned ID_SHORTCUT_HELP = 33350;
inline constexpr unsigned ID_CUTTER_PARAMETER = 33017;
inline constexpr unsigned ID_LARGE_MACHINE = 33357;
inline constexpr unsigned ID_PLOT = 33358;
inline constexpr unsigned ID_CIRCLE_FIT = 33360;
// Accepted; do nothing.
inline constexpr unsigned ID_DOC_NOTHING_A = 33127;
inline constexpr unsigned ID_DOC_NOTHING_B = 33134;
inline constexpr unsigned ID_DOC_NOTHING_C = 33349;
// Windows of other layers.
inline constexpr unsigned ID_INFILL_PARAMETERS = 33087;
inline constexpr unsigned ID_DUAL_BEAM = 33286;
inline constexpr unsigned ID_ENGRAVING_MACHINE = 33330;
inline constexpr unsigned ID_BACKUP_PARAMETERS = 33287;
inline constexpr unsigned ID_CHECK_SEAL_PART = 33186;
inline constexpr unsigned ID_SHOW_NEST_CLIENT = 33316;
inline constexpr unsigned ID_CODE_TEETH = 33307;
// Transform dialogs.
inline constexpr unsigned ID_EDIT_MOVE = 33271;
inline constexpr unsigned ID_EDIT_ROTATE = 33272;
inline constexpr unsigned ID_EDIT_MIRROR = 33273;
inline constexpr unsigned ID_EDIT_OFFSET = 33274;
// Copy, mirrored copy, paste, the rotation steps of the placing modes (degrees), mirror.
inline constexpr unsigned ID_COPY_CURVES = 33158;
inline constexpr unsigned ID_COPY_MIRRORED = 33159;
inline constexpr unsigned ID_PASTE_CURVES = 33315;
inline constexpr unsigned ID_ROTATE_STEP_1 = 33171;
inline constexpr unsigned ID_ROTATE_STEP_3 = 33312;
inline constexpr unsigned ID_ROTATE_STEP_5 = 33313;
inline constexpr unsigned ID_ROTATE_STEP_10 = 33314;
inline constexpr unsigned ID_ROTATE_STEP_15 = 33167;
inline constexpr unsigned ID_ROTATE_STEP_30 = 33168;
inline constexpr unsigned ID_ROTATE_STEP_45 = 33169;
inline constexpr unsigned ID_ROTATE_STEP_90 = 33170;
inline constexpr unsigned ID_MIRROR_O = 33236;
inline constexpr unsigned ID_MIRROR_X = 33237;
inline constexpr unsigned ID_MIRROR_Y = 33238;
// Interaction states: rotation, drag (Ctrl+drag), drag and drop, fit, the end of free drawing,
// picking, move to the origin and the repeat of the last operation (Space).
inline constexpr unsigned ID_ROTATE_INTERACTIVE = 33043;
inline constexpr unsigned ID_DRAG_SELECTION = 33046;
inline constexpr unsigned ID_DRAG_DROP_SELECTION = 33308;
inline constexpr unsigned ID_FIT_ALL = 33131;
inline constexpr unsigned ID_PICK_STATE = 33262;
inline constexpr unsigned ID_MOVE_TO_ORIGIN = 33299;
inline constexpr unsigned ID_REPEAT_LAST = 33309;
// Stations and the placement at their origins.
inline constexpr unsigned ID_SET_STATION2 = 33175;
inline constexpr unsigned ID_ADD_STATIONS = 33332;
inline constexpr unsigned ID_DELETE_STATIONS = 33333;
inline constexpr unsigned ID_COPY_TO_ALL_STATIONS = 33334;
inline constexpr unsigned ID_PLACE_AT_STATION_ORIGINS = 33048;
inline constexpr unsigned ID_CENTRE_AT_STATION_ORIGINS = 33049;
inline constexpr unsigned ID_PLACE_ALL_AT_ZERO = 33311;
// Print sheet, template export and snapshot restore.
inline constexpr unsigned ID_PRINT_SHEET = 33194;
inline constexpr unsigned ID_EXPORT_TEMPLATE = 33254;
inline constexpr unsigned ID_RESTORE_SNAPSHOT = 33258;
// Parameter windows, infill with its parameters, scale, password and projector.
inline constexpr unsigned ID_SYSTEM_PARAMETERS = 32946;
inline constexpr unsigned ID_USER_PARAMETERS = 33019;
inline constexpr unsigned ID_MODIFY_PASSWORD = 33123;
inline constexpr unsigned ID_MACHINE_VIEW = 33344;
inline constexpr unsigned ID_INFILL_WITH_PARAMETERS = 33243;
inline constexpr unsigned ID_SCALE_SELECTION = 33041;
inline constexpr unsigned ID_PROJECTOR = 33264;

// --- Context menus of the picture controls: free drawing and templates ----------------------

inline constexpr unsigned ID_DRAW_CURVE = 33217;
inline constexpr unsigned ID_DRAW_CANCEL = 33219;
inline constexpr unsigned ID_DRAW_FINISH = 33221;
inline constexpr unsigned ID_DRAW_CLOSE = 33223;
inline constexpr unsigned ID_DELETE_CURVE = 33225;
inline constexpr unsigned ID_MOVE_CURVE = 33227;
inline constexpr unsigned ID_DRAW_POLYGON = 33229;
inline constexpr unsigned ID_SET_TEMPLATE_CONTOUR = 33247;
inline constexpr unsigned ID_SET_CUT_CONTOUR = 33248;
inline constexpr unsigned ID_CLEAR_ALL = 33275;
inline constexpr unsigned ID_MAKE_TEMPLATE = 33306;

// --- Context menus of the panels and dialogs ----------------------------------------------------

// The file lists of the left panel: open, import (the folder tree) or copy to a folder (the
// nested results), delete.
inline constexpr unsigned ID_FILE_LIST_OPEN = 33251;
inline constexpr unsigned ID_FILE_LIST_IMPORT = 33260;
inline constexpr unsigned ID_FILE_LIST_COPY_TO = 33343;
inline constexpr unsigned ID_FILE_LIST_DELETE = 33252;
// The seal part library's tree: add a group, rename, delete.
inline constexpr unsigned ID_SEAL_ADD_GROUP = 33200;
inline constexpr unsigned ID_SEAL_RENAME = 33204;
inline constexpr unsigned ID_SEAL_DELETE = 33203;
// The tool selection's list: edit, delete, add an entry.
inline constexpr unsigned ID_TOOL_ENTRY_EDIT = 33278;
inline constexpr unsigned ID_TOOL_ENTRY_DELETE = 33279;
inline constexpr unsigned ID_TOOL_ENTRY_ADD = 33281;
