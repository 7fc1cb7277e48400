#pragma once

namespace core {

// The interaction layer's default: Qt's message boxes, input, file and printer
// dialogs; and the configuration editor for the start-up file's reader. Loading the widgets layer installs it; the program calls it too, so
// that a static build keeps it.
void instalaDialogosQt();

} // namespace core
