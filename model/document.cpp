/*
 * Defines the flag for unsaved changes, clear at program start.
 */
#include "model/document.h"

int bDocumentModified = 0;
