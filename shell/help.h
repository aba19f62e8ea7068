// The help: HTML pages in the "help" folder of the program folder, shown in
// the user's browser, and a full-text search over them that lists every place
// a text occurs, shows the sentence around it, and opens the page scrolled to
// it through a marked copy of the page.
#pragma once

#include <string>

#include "platform/windows.h"

// The page search and the command 536 look in.
inline constexpr char HELP_PAGE_PATTERN[] = "c*.htm";
// The marked copy of a page with a hit, written in the program's data folder.
inline constexpr char HELP_MARKED_PAGE[] = "HTMLFINDER.HTM";

VEXTERN_C_BEGIN

// Runs the search dialog on `text`; with `automatic` (context help) the
// search starts at once and a single hit opens directly. The dialog's result.
int Help_Search(const char* text, int automatic);
// Starts the browser on `page` of the help folder, optionally "page#anchor";
// nonzero when a browser was started.
int Help_Show(const char* page);

// The help folder, "help" in the program folder. The program folder is the
// executable's unless another is given here (null goes back to it).
void Help_SetProgramFolder(const char* folder);
const char* Help_GetFolder(void);

// The search dialog and its parts.
INT_PTR CALLBACK Help_SearchDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Searches the pages of `folder` matching `pattern` and lists the hits in the
// dialog; the number of hits. Uses the case and accent settings of the dialog.
int Help_SearchFiles(HWND dialog, const char* text, const char* folder, const char* pattern);
// Blanks tags and entities in place (each byte stays where it was, so offsets
// are file offsets) and collects the TITLE into `title` when given.
void Help_StripHtml(char* page, int length, char* title, int titleSize);
// The character of an entity name ("eacute", "#233"), 0 for an unknown one.
unsigned char Help_DecodeEntity(const char* name);
// Lower-case accented vowels to their plain letters; other bytes unchanged.
unsigned char Help_FoldAccent(unsigned char c);
// The page of a hit line, read whole into a block with room for the anchor;
// the caller frees it with free(). Null (after a box) when it cannot be read or
// no longer holds the hit's offset.
char* Help_LoadHitFile(const char* hitLine, int* length, int* offset);
// Writes the marked copy of a hit's page; 1 done, 0 after a box.
int Help_MarkHit(const char* hitLine);
// The sentence around a hit into the context field of the dialog.
void Help_ShowContext(HWND dialog, const char* hitLine);

// The search settings kept between openings.
extern char szHelpSearchText[260];
extern int bHelpMatchCase;
extern int bHelpMatchAccents;

VEXTERN_C_END

// Whether `text` occurs at `position` of a stripped page, the way the search
// compares: folds as set, blanks and line breaks as one space, the byte 0x9C
// for "oe". `text` is folded already.
bool Help_MatchAt(const char* page, int length, int position, const char* text, bool matchCase, bool matchAccents);
// The text folded as the search folds it; the ligature byte becomes "oe".
std::string Help_FoldText(const char* text, bool matchCase, bool matchAccents);
