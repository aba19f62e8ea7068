// Services of the platform layer: last-error codes and their texts, the
// registry, global memory and the clipboard, dynamic libraries and version
// information, files and directory search, the common dialogs, printing,
// processes and system information.
#pragma once

#include "platform/winuser.h"

// ---- error codes -------------------------------------------------------------
enum : DWORD {
    ERROR_SUCCESS = 0,
    NO_ERROR = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_BAD_FORMAT = 11,
    ERROR_INVALID_DATA = 13,
    ERROR_OUTOFMEMORY = 14,
    ERROR_NO_MORE_FILES = 18,
    ERROR_WRITE_PROTECT = 19,
    ERROR_WRITE_FAULT = 29,
    ERROR_READ_FAULT = 30,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_LOCK_VIOLATION = 33,
    ERROR_HANDLE_EOF = 38,
    ERROR_HANDLE_DISK_FULL = 39,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_BROKEN_PIPE = 109,
    ERROR_DISK_FULL = 112,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_NAME = 123,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_BAD_PATHNAME = 161,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_FILENAME_EXCED_RANGE = 206,
    ERROR_BAD_FILE_TYPE = 222,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_DIRECTORY = 267,
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
    ERROR_BADDB = 1009,
    ERROR_BADKEY = 1010,
    ERROR_CANTOPEN = 1011,
    ERROR_CANTREAD = 1012,
    ERROR_CANTWRITE = 1013,
    ERROR_KEY_DELETED = 1018,
    ERROR_INVALID_WINDOW_HANDLE = 1400,
    ERROR_INVALID_INDEX = 1413,
    ERROR_CLIPBOARD_NOT_OPEN = 1418,
    ERROR_INVALID_PRINTER_NAME = 1801,
};

enum : DWORD {
    FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100,
    FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200,
    FORMAT_MESSAGE_FROM_STRING = 0x00000400,
    FORMAT_MESSAGE_FROM_HMODULE = 0x00000800,
    FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000,
    FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000,
    FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF,
};
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
enum : WORD { LANG_NEUTRAL = 0x00, SUBLANG_DEFAULT = 0x01 };

// ---- registry ----------------------------------------------------------------
typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

enum : DWORD {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};
enum : DWORD { REG_OPTION_NON_VOLATILE = 0x0, REG_OPTION_VOLATILE = 0x1 };
enum : DWORD { REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2 };
enum : REGSAM {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_READ = 0x20019,
    KEY_WRITE = 0x20006,
    KEY_ALL_ACCESS = 0xF003F,
};

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// ---- global memory and clipboard ---------------------------------------------
enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_NOCOMPACT = 0x0010,
    GMEM_NODISCARD = 0x0020,
    GMEM_ZEROINIT = 0x0040,
    GMEM_MODIFY = 0x0080,
    GMEM_DISCARDABLE = 0x0100,
    GMEM_NOT_BANKED = 0x1000,
    GMEM_SHARE = 0x2000,
    GMEM_DDESHARE = 0x2000,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};

enum : UINT {
    CF_TEXT = 1,
    CF_BITMAP = 2,
    CF_METAFILEPICT = 3,
    CF_OEMTEXT = 7,
    CF_DIB = 8,
    CF_PALETTE = 9,
    CF_UNICODETEXT = 13,
    CF_PRIVATEFIRST = 0x0200,
    CF_PRIVATELAST = 0x02FF,
};

// ---- dynamic libraries and version information ---------------------------------
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;

// ---- files ---------------------------------------------------------------------
enum : DWORD {
    GENERIC_READ = 0x80000000,
    GENERIC_WRITE = 0x40000000,
    GENERIC_EXECUTE = 0x20000000,
    GENERIC_ALL = 0x10000000,
};
enum : DWORD { FILE_SHARE_READ = 0x1, FILE_SHARE_WRITE = 0x2, FILE_SHARE_DELETE = 0x4 };
enum : DWORD {
    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5,
};
enum : DWORD {
    FILE_ATTRIBUTE_READONLY = 0x0001,
    FILE_ATTRIBUTE_HIDDEN = 0x0002,
    FILE_ATTRIBUTE_SYSTEM = 0x0004,
    FILE_ATTRIBUTE_DIRECTORY = 0x0010,
    FILE_ATTRIBUTE_ARCHIVE = 0x0020,
    FILE_ATTRIBUTE_NORMAL = 0x0080,
    FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000,
    FILE_FLAG_RANDOM_ACCESS = 0x10000000,
    FILE_FLAG_WRITE_THROUGH = 0x80000000,
};
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
enum : DWORD { FILE_TYPE_UNKNOWN = 0, FILE_TYPE_DISK = 1, FILE_TYPE_CHAR = 2, FILE_TYPE_PIPE = 3 };
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
enum : DWORD { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
enum : DWORD { MOVEFILE_REPLACE_EXISTING = 0x1, MOVEFILE_COPY_ALLOWED = 0x2, MOVEFILE_WRITE_THROUGH = 0x8 };
enum : DWORD { REPLACEFILE_WRITE_THROUGH = 0x1 };

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *LPFILETIME;

typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *LPWIN32_FIND_DATA;

typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// ---- processes and system --------------------------------------------------------
typedef struct _STARTUPINFO {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFO, *LPSTARTUPINFO;
enum : DWORD { STARTF_USESHOWWINDOW = 0x1 };

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

enum : DWORD { WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF };
constexpr DWORD STILL_ACTIVE = 259;

typedef size_t SIZE_T;

// Sizes in bytes, 64-bit in both forms so that large memories never wrap.
typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

typedef struct _MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

typedef struct _OSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFO, *LPOSVERSIONINFO;
enum : DWORD { VER_PLATFORM_WIN32s = 0, VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };

typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

typedef LONG HRESULT;
enum : HRESULT { S_OK = 0, S_FALSE = 1 };

typedef DWORD LCID;
typedef DWORD LCTYPE;
enum : LCID { LOCALE_SYSTEM_DEFAULT = 0x0800, LOCALE_USER_DEFAULT = 0x0400 };
enum : LCTYPE { LOCALE_SLIST = 0x0C, LOCALE_SDECIMAL = 0x0E, LOCALE_STHOUSAND = 0x0F };

// ---- printing ------------------------------------------------------------------------
enum : DWORD {
    DM_ORIENTATION = 0x00000001,
    DM_PAPERSIZE = 0x00000002,
    DM_PAPERLENGTH = 0x00000004,
    DM_PAPERWIDTH = 0x00000008,
    DM_SCALE = 0x00000010,
    DM_COPIES = 0x00000100,
    DM_DEFAULTSOURCE = 0x00000200,
    DM_PRINTQUALITY = 0x00000400,
    DM_COLOR = 0x00000800,
    DM_DUPLEX = 0x00001000,
    DM_YRESOLUTION = 0x00002000,
    DM_COLLATE = 0x00008000,
};
enum : short { DMORIENT_PORTRAIT = 1, DMORIENT_LANDSCAPE = 2 };
enum : short {
    DMPAPER_LETTER = 1,
    DMPAPER_LEGAL = 5,
    DMPAPER_A3 = 8,
    DMPAPER_A4 = 9,
    DMPAPER_A5 = 11,
    DMPAPER_USER = 256,
};
enum : short { DMCOLOR_MONOCHROME = 1, DMCOLOR_COLOR = 2 };
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// Paper sizes are in tenths of a millimetre, resolutions in dots per inch.
typedef struct _devicemode {
    CHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    CHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
} DEVMODE, *LPDEVMODE;

// Offsets (in characters from the start of the record) of the driver, device
// and output texts that follow the record in the same global block.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
enum : WORD { DN_DEFAULTPRN = 0x0001 };

typedef BOOL (*ABORTPROC)(HDC hdc, int error);
typedef struct _DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFO, *LPDOCINFO;
enum : int { SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4 };

// ---- common dialogs ----------------------------------------------------------------------
typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFN {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of zero-ended texts (description, pattern), then a zero
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // from 1
    LPSTR lpstrFile;     // in: initial name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} OPENFILENAME, *LPOPENFILENAME;

enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_NOCHANGEDIR = 0x00000008,
    OFN_ENABLEHOOK = 0x00000020,
    OFN_NOVALIDATE = 0x00000100,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_NOREADONLYRETURN = 0x00008000,
    OFN_EXPLORER = 0x00080000,
    OFN_ENABLESIZING = 0x00800000,
};

typedef struct _OFNOTIFY {
    NMHDR hdr;
    LPOPENFILENAME lpOFN;
    LPSTR pszFile;
} OFNOTIFY, *LPOFNOTIFY;

// Notifications to the hook of an explorer-style file dialog (WM_NOTIFY).
enum : UINT {
    CDN_FIRST = 0u - 601u,
    CDN_INITDONE = CDN_FIRST,
    CDN_SELCHANGE = CDN_FIRST - 1,
    CDN_FOLDERCHANGE = CDN_FIRST - 2,
    CDN_SHAREVIOLATION = CDN_FIRST - 3,
    CDN_HELP = CDN_FIRST - 4,
    CDN_FILEOK = CDN_FIRST - 5,
    CDN_TYPECHANGE = CDN_FIRST - 6,
};
// Messages a hook sends to the file dialog (the parent of the hook window).
enum : UINT {
    CDM_FIRST = WM_USER + 100,
    CDM_GETSPEC = CDM_FIRST,
    CDM_GETFILEPATH = CDM_FIRST + 1,
    CDM_GETFOLDERPATH = CDM_FIRST + 2,
    CDM_SETCONTROLTEXT = CDM_FIRST + 4,
    CDM_HIDECONTROL = CDM_FIRST + 5,
    CDM_SETDEFEXT = CDM_FIRST + 6,
};
// Control ids of the file dialog.
enum : int { stc1 = 0x0440, stc2 = 0x0441, stc3 = 0x0442, lst1 = 0x0460, cmb1 = 0x0470, edt1 = 0x0480 };

typedef struct tagCHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 colours, read and updated
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLOR, *LPCHOOSECOLOR;
enum : DWORD {
    CC_RGBINIT = 0x00000001,
    CC_FULLOPEN = 0x00000002,
    CC_PREVENTFULLOPEN = 0x00000004,
    CC_ENABLEHOOK = 0x00000010,
    CC_SOLIDCOLOR = 0x00000080,
    CC_ANYCOLOR = 0x00000100,
};

typedef struct tagPD {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;   // a global block holding a DEVMODE
    HGLOBAL hDevNames;  // a global block holding a DEVNAMES and its texts
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLG, *LPPRINTDLG;
enum : DWORD {
    PD_ALLPAGES = 0x00000000,
    PD_SELECTION = 0x00000001,
    PD_PAGENUMS = 0x00000002,
    PD_NOSELECTION = 0x00000004,
    PD_NOPAGENUMS = 0x00000008,
    PD_COLLATE = 0x00000010,
    PD_PRINTTOFILE = 0x00000020,
    PD_PRINTSETUP = 0x00000040,
    PD_NOWARNING = 0x00000080,
    PD_RETURNDC = 0x00000100,
    PD_RETURNIC = 0x00000200,
    PD_RETURNDEFAULT = 0x00000400,
    PD_USEDEVMODECOPIES = 0x00040000,
    PD_HIDEPRINTTOFILE = 0x00100000,
};

typedef struct tagPSD {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;  // hundredths of a millimetre unless PSD_INTHOUSANDTHSOFINCHES
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPAGESETUPHOOK lpfnPageSetupHook;
    LPPAGEPAINTHOOK lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
} PAGESETUPDLG, *LPPAGESETUPDLG;
enum : DWORD {
    PSD_DEFAULTMINMARGINS = 0x00000000,
    PSD_MARGINS = 0x00000002,
    PSD_INTHOUSANDTHSOFINCHES = 0x00000004,
    PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008,
    PSD_DISABLEMARGINS = 0x00000010,
    PSD_DISABLEPRINTER = 0x00000020,
    PSD_DISABLEORIENTATION = 0x00000100,
    PSD_RETURNDEFAULT = 0x00000400,
    PSD_DISABLEPAPER = 0x00000200,
};

// Extended errors of the common dialogs.
enum : DWORD {
    CDERR_DIALOGFAILURE = 0xFFFF,
    CDERR_STRUCTSIZE = 0x0001,
    CDERR_INITIALIZATION = 0x0002,
    PDERR_NODEFAULTPRN = 0x1008,
    PDERR_RETDEFFAILURE = 0x1009,
    FNERR_BUFFERTOOSMALL = 0x3003,
};

// An answer the next common dialog takes instead of a user's, for tests on
// the headless backend: the dialog opens as usual (hooks get their
// notifications), applies the answer in the order of the fields, and closes.
typedef struct tagCOMMDLGANSWER {
    BOOL cancel;
    int filterIndex;       // file dialogs: the type chosen (0 keeps it)
    LPCSTR fileName;       // file dialogs: typed into the name field (null keeps it)
    COLORREF color;        // colour dialog: the colour chosen
    LPCSTR printer;        // print dialogs: the printer chosen (null keeps it)
    LPCSTR outputFile;     // print dialog: the file of the PDF printer (null keeps it)
    int fromPage, toPage;  // print dialog: a page range (0: all pages)
    int copies;            // print dialog (0 keeps it)
    short paperSize;       // print set-up and page set-up: DMPAPER_* (0 keeps it)
    short orientation;     // DMORIENT_* (0 keeps it)
} COMMDLGANSWER;

VEXTERN_C_BEGIN

// ---- last error --------------------------------------------------------------------
VAPI DWORD GetLastError(void);
VAPI void SetLastError(DWORD error);
// FORMAT_MESSAGE_FROM_SYSTEM gives the text of an error code (ending in CR LF);
// FORMAT_MESSAGE_FROM_STRING copies the string (inserts are not expanded).
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is a char** receiving a
// LocalAlloc'ed text. Returns the length without the terminating zero, 0 on failure.
VAPI DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                         void* arguments);

// ---- registry ------------------------------------------------------------------------
VAPI LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM sam,
                            const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
VAPI LSTATUS RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
VAPI LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
VAPI LSTATUS RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
// A buffer smaller than the value receives the value's first bytes; `size`
// then holds the full size and the result is ERROR_MORE_DATA.
VAPI LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
VAPI LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
VAPI LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName);
VAPI LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey);
VAPI LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                          LPBYTE data, LPDWORD dataSize);
VAPI LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR className,
                          LPDWORD classSize, FILETIME* lastWrite);
VAPI LSTATUS RegCloseKey(HKEY key);
// Uses the store file at `path` (null: the user's configuration folder),
// dropping what is in memory and reading that file again, as a fresh start of
// the program would. Open keys become invalid.
VAPI void Registry_UseStore(const char* path);
// Holds (TRUE) or releases (FALSE) the writing of the store, nestably: the
// changes made while held are kept in memory, and when the last hold is
// released the store is written once, if anything changed. The result of
// a release is ERROR_CANTWRITE when that write failed (the changes stay in
// memory and go with the next write), else ERROR_SUCCESS.
VAPI LSTATUS Registry_HoldWrites(BOOL hold);
// The number of times the store file was written by this process.
VAPI DWORD Registry_WriteCount(void);

// ---- global memory -----------------------------------------------------------------
VAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
VAPI HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
VAPI LPVOID GlobalLock(HGLOBAL mem);
VAPI BOOL GlobalUnlock(HGLOBAL mem);
VAPI SIZE_T GlobalSize(HGLOBAL mem);
VAPI UINT GlobalFlags(HGLOBAL mem);
VAPI HGLOBAL GlobalHandle(LPCVOID pointer);
VAPI HGLOBAL GlobalFree(HGLOBAL mem);

// ---- clipboard -------------------------------------------------------------------------
VAPI UINT RegisterClipboardFormat(LPCSTR name);
VAPI int GetClipboardFormatName(UINT format, LPSTR name, int size);
VAPI BOOL OpenClipboard(HWND owner);
VAPI BOOL CloseClipboard(void);
VAPI BOOL EmptyClipboard(void);
// The clipboard owns `data` from then on: a global memory block, or a bitmap
// or palette handle for CF_BITMAP and CF_PALETTE.
VAPI HANDLE SetClipboardData(UINT format, HANDLE data);
VAPI HANDLE GetClipboardData(UINT format);
VAPI BOOL IsClipboardFormatAvailable(UINT format);

// ---- dynamic libraries -------------------------------------------------------------------
// A module handle is the base address the module is loaded at, as for resources.
VAPI HMODULE LoadLibrary(LPCSTR path);
VAPI HMODULE LoadLibraryEx(LPCSTR path, HANDLE reserved, DWORD flags);
VAPI BOOL FreeLibrary(HMODULE module);
VAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null: the executable. A name is matched against the loaded modules' file
// names without regard to case, with or without its extension.
VAPI HMODULE GetModuleHandle(LPCSTR name);
VAPI DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// Version information of a module file: its version resource as compiled into
// it (the file must be one of the loaded modules, or loadable).
VAPI DWORD GetFileVersionInfoSize(LPCSTR path, LPDWORD handle);
VAPI BOOL GetFileVersionInfo(LPCSTR path, DWORD handle, DWORD size, LPVOID data);
VAPI BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

// ---- files ------------------------------------------------------------------------------
// Never waits: a pipe opens at once, with or without a writer, and its reads
// take what is there. A pipe opened for writing without a reader, and a
// socket, are refused with ERROR_BAD_FILE_TYPE.
VAPI HANDLE CreateFile(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD creation,
                       DWORD flags, HANDLE templateFile);
// FILE_TYPE_DISK for a regular file only; FILE_TYPE_PIPE a pipe, FILE_TYPE_CHAR
// a character device; FILE_TYPE_UNKNOWN anything else (a block device), or
// with ERROR_INVALID_HANDLE for a handle that is no open file.
VAPI DWORD GetFileType(HANDLE file);
VAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
VAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
VAPI DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD method);
VAPI DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
VAPI BOOL SetEndOfFile(HANDLE file);
VAPI BOOL FlushFileBuffers(HANDLE file);
VAPI BOOL CloseHandle(HANDLE object);
VAPI BOOL DeleteFile(LPCSTR path);
// MOVEFILE_WRITE_THROUGH returns once the new name is on the disk: the
// folder that holds it is flushed too.
VAPI BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags);
// Puts `replacement` in the place of the existing file `replaced`, which
// keeps its permissions and owner. A read-only `replaced` is refused with
// ERROR_ACCESS_DENIED, a missing one with ERROR_FILE_NOT_FOUND; no backup
// file is made (`backup` must be null). REPLACEFILE_WRITE_THROUGH as
// MOVEFILE_WRITE_THROUGH.
VAPI BOOL ReplaceFile(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);
VAPI DWORD GetFileAttributes(LPCSTR path);
VAPI BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security);
VAPI DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
VAPI BOOL SetCurrentDirectory(LPCSTR path);
VAPI DWORD GetTempPath(DWORD size, LPSTR buffer);
// Patterns use * and ? and match names without regard to case; "*.*" matches
// every name. The folder part of the pattern is a path like any other.
VAPI HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data);
VAPI BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data);
VAPI BOOL FindClose(HANDLE find);

// ---- common dialogs --------------------------------------------------------------------------
VAPI BOOL GetOpenFileName(LPOPENFILENAME ofn);
VAPI BOOL GetSaveFileName(LPOPENFILENAME ofn);
VAPI BOOL ChooseColor(LPCHOOSECOLOR cc);
VAPI BOOL PrintDlg(LPPRINTDLG pd);
VAPI BOOL PageSetupDlg(LPPAGESETUPDLG psd);
VAPI void CommDlg_QueueAnswer(const COMMDLGANSWER* answer);

// ---- printing ---------------------------------------------------------------------------
// Printer device contexts come from CreateDC(driver, device, output, devmode)
// with a printer's name as device: "PDF" writes a PDF file (the output
// argument, or the DOCINFO's output, names it), the other printers are the
// CUPS destinations and get the PDF through lp. Pages are drawn at the
// printer's resolution (300 dpi unless the DEVMODE asks another).
VAPI int StartDoc(HDC hdc, const DOCINFO* info);
VAPI int StartPage(HDC hdc);
VAPI int EndPage(HDC hdc);
VAPI int EndDoc(HDC hdc);
VAPI int AbortDoc(HDC hdc);
// The printers' names, zero-separated and ended by an extra zero ("PDF" first);
// returns the size needed. The default printer's name.
VAPI DWORD Printer_EnumNames(LPSTR buffer, DWORD size);
VAPI BOOL Printer_GetDefault(LPSTR buffer, DWORD size);
// The PDF file in which the printer DC's last finished document was kept, in
// program form, so that the user can be told where it went: the length
// written, the size needed when the buffer is too small, or 0 when no file
// was kept (a CUPS printer, or no document finished). Without a file named,
// the "PDF" printer writes into the program's data folder under the
// document's name, and never over an earlier file: "name.pdf", else
// "name (2).pdf" and on.
VAPI DWORD Printer_GetOutputFile(HDC hdc, LPSTR buffer, DWORD size);

// ---- processes ------------------------------------------------------------------------------
// Starts `application` (or the first word of `commandLine`) with the command
// line split into arguments the classic way (blanks separate, double quotes
// group); no shell is involved. The program is looked up in PATH when it
// names no folder.
VAPI BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                        LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                        LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFO startupInfo,
                        LPPROCESS_INFORMATION processInformation);
// Starts argv[0] with the given arguments (Windows-1252 texts, null-ended
// array); returns the process id or 0.
VAPI DWORD Process_Start(const char* const* argv);
// Sets `key`=`value` in `section` of a settings file of another program,
// creating the file, the section or the key as needed; a null value removes
// the key, a null key the section. FALSE when the file cannot be written.
VAPI BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// The "file://" URL of a program path, with "#anchor" when one is given, for
// browsers and the desktop's opener; the length written, or the size needed.
VAPI DWORD Platform_FileUrl(LPCSTR path, LPCSTR anchor, LPSTR buffer, DWORD size);
VAPI DWORD WaitForSingleObject(HANDLE object, DWORD ms);
VAPI BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
VAPI DWORD GetCurrentProcessId(void);
// Whether process `pid` runs this same program (an executable of our name).
// TRUE also for a process that runs but may not be looked at: what such a
// process may still be working on is not to be touched.
VAPI BOOL Process_RunsThisProgram(DWORD pid);

// ---- system ----------------------------------------------------------------------------------
VAPI BOOL GetUserName(LPSTR buffer, LPDWORD size);
VAPI BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);
VAPI BOOL GetVersionEx(LPOSVERSIONINFO info);
VAPI HRESULT CoInitialize(LPVOID reserved);
VAPI void InitCommonControls(void);
VAPI int GetLocaleInfo(LCID locale, LCTYPE type, LPSTR data, int size);
// The folder of the running executable, without a trailing separator, in
// program form; the folder where the program writes its own files
// ($XDG_DATA_HOME/velmora, created when missing).
VAPI DWORD Platform_ProgramFolder(LPSTR buffer, DWORD size);
// A path in the file system's form (UTF-8, as the command line and the
// desktop hand it over) in program form, as the file dialogs hand paths back;
// the length written, or the size needed when the buffer is too small.
// *lossy is TRUE when a character of the path has no Windows-1252 form and
// was written as "?": no file of the program's can have that name.
VAPI DWORD Platform_ProgramPath(LPCSTR systemPath, LPSTR buffer, DWORD size, BOOL* lossy);
// Text in UTF-8 (a script file, a terminal) in the program's Windows-1252,
// as Platform_ProgramPath; *lossy as there.
VAPI DWORD Platform_ProgramText(LPCSTR utf8, LPSTR buffer, DWORD size, BOOL* lossy);
VAPI DWORD Platform_DataFolder(LPSTR buffer, DWORD size);
// File types the Linux way: a desktop entry `appId`.desktop that opens a
// document with the running program and a MIME package `appId`.xml giving the
// type's file pattern, under $XDG_DATA_HOME; each written only when missing.
// TRUE when both exist afterwards.
VAPI BOOL Platform_RegisterDocumentType(LPCSTR appId, LPCSTR appName, LPCSTR mimeType, LPCSTR pattern,
                                        LPCSTR description);

VEXTERN_C_END
