#pragma once

#include "gui/notes/NotesHost.h"
#include "gui/widgets/PadMemo.h"

#include <QWidget>

namespace notavo::test {

// What a feature of the notes window sees of it, with one page: a window and its editor.
class OnePageHost : public INotesHost
{
public:
    TPadMemo *ActiveEditor() const override { return const_cast<TPadMemo *>(&editor); }
    TPadMemo *EditorAt(int) const override { return ActiveEditor(); }
    int PageCount() const override { return 1; }
    QWidget *OwnerWindow() override { return &window; }

    QWidget window;
    TPadMemo editor{&window};
};

} // namespace notavo::test
