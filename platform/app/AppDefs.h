// Message codes of the layer, launch flags and the thread and team numbers.
#pragma once

#include "SupportDefs.h"

typedef int32 thread_id;
typedef int32 team_id;
typedef int32 port_id;

// Priorities a looper may be given; all loopers run on the one GUI thread,
// so they only document intent.
enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

enum { B_LOOPER_PORT_DEFAULT_CAPACITY = 200 };

// Messages the layer itself sends or understands.
enum : uint32 {
	B_ABOUT_REQUESTED = '_ABR',
	B_APP_ACTIVATED = '_ACT',
	B_ARGV_RECEIVED = '_ARG',
	B_QUIT_REQUESTED = '_QRQ',
	B_CANCEL = '_CNC',
	B_INVALIDATE = '_IVL',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_UNMAPPED_KEY_DOWN = '_UKD',
	B_UNMAPPED_KEY_UP = '_UKU',
	B_MODIFIERS_CHANGED = '_MCH',
	B_MINIMIZE = '_WMN',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_ENTER_EXIT = '_MEX',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_WHEEL_CHANGED = '_MWC',
	B_PULSE = '_PUL',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = '_RRC',
	B_SCREEN_CHANGED = '_SCH',
	B_WINDOW_ACTIVATED = '_WAC',
	B_WINDOW_MOVED = '_WMV',
	B_WINDOW_RESIZED = '_WRS',
	B_WORKSPACES_CHANGED = '_WCG',
	B_WORKSPACE_ACTIVATED = '_WAV',
	B_ZOOM = '_WZM',
	B_VIEW_MOVED = '_VMV',
	B_VIEW_RESIZED = '_VRS',

	B_SET_PROPERTY = 'PSET',
	B_GET_PROPERTY = 'PGET',
	B_CREATE_PROPERTY = 'PCRT',
	B_DELETE_PROPERTY = 'PDEL',
	B_COUNT_PROPERTIES = 'PCNT',
	B_EXECUTE_PROPERTY = 'PEXE',
	B_GET_SUPPORTED_SUITES = 'SUIT',

	B_SIMPLE_DATA = 'DATA',
	B_MIME_DATA = 'MIMD',
	B_ARCHIVED_OBJECT = 'ARCV',
	B_UPDATE_STATUS_BAR = 'SBUP',
	B_RESET_STATUS_BAR = 'SBRS',
	B_NODE_MONITOR = 'NDMN',
	B_QUERY_UPDATE = 'QUPD',
	B_ENDORSABLE = 'ENDO',
	B_COPY_TARGET = 'DDCP',
	B_MOVE_TARGET = 'DDMV',
	B_TRASH_TARGET = 'DDRM',
	B_LINK_TARGET = 'DDLN',
	B_INPUT_DEVICES_CHANGED = 'IDCH',
	B_INPUT_METHOD_EVENT = 'IMEV',
	B_WINDOW_MOVE_TO = 'WDMT',
	B_WINDOW_MOVE_BY = 'WDMB',
	B_SILENT_RELAUNCH = 'AREL',
	B_OBSERVER_NOTICE_CHANGE = 'NTCH',
	B_CONTROL_INVOKED = 'CIVK',
	B_CONTROL_MODIFIED = 'CMOD',

	// A reply with what B_NO_REPLY (the status code of Errors.h) tells a
	// waiting sender that the target handled the message without replying.
	B_REPLY = '_RPL',
	B_MESSAGE_NOT_UNDERSTOOD = '_NUN',

	B_CUT = 'CCUT',
	B_COPY = 'COPY',
	B_PASTE = 'PSTE',
	B_SELECT_ALL = 'SALL',
	B_SAVE_REQUESTED = 'SAVE',
	B_UNDO = 'UNDO',
	B_REDO = 'REDO',
	B_CLIPBOARD_CHANGED = 'CLCH',
};

// How an application may be started (its launch flags).
enum : uint32 {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};
