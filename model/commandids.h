// The numbers of the program's commands that code refers to: posted to the
// main window, answered by a dialog's help button, matched by a rule. The
// command table (shell/commandtable.cpp) lists every command; this header
// names those that code outside it uses, one name per number, sorted by value.
#pragma once

enum CommandId {
    CMD_HELP = 645,  // "Aide contextuelle": the help page of what has the focus
};
