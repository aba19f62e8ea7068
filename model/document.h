// The open document's state that operations below the shell keep up to date:
// whether it changed since it was last opened or saved. The shell's file
// roads clear it and ask before such changes are lost.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bDocumentModified;

#ifdef __cplusplus
}
#endif
