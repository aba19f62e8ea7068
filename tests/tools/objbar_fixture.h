// The tool tests' windows with the user-interface library registered on the
// main window and the object bar made as the environment makes it.
#pragma once

#include <climits>
#include <cstdio>

#include "skarnel/dialogbar.h"

#include "tools/objbar.h"

#include "shell/main.h"

#include "tests/support/tool_fixture.h"

namespace vtest {

class ObjectBarTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
        ASSERT_EQ(XControl_Register(hwndMain, 15), 1);
    }
    void TearDown() override
    {
        if (hwndObjectBar)
            XDialog_Delete(hwndObjectBar);
        XControl_Unregister();
        ToolTest::TearDown();
    }
    // The bar, shown or hidden; it opens on its objects tab.
    HWND MakeBar(int visible)
    {
        XDialogInfo record{};
        record.visible = visible;
        record.type = 1601;
        record.flags = XDB_FLOATING | XDB_CAPTION_TOP;
        std::snprintf(record.name, sizeof record.name, "%s", "Gestionnaire d'Objets");
        record.reserved = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
        record.frame = {XDB_UNPLACED, XDB_UNPLACED, XDB_UNPLACED, XDB_UNPLACED};
        record.proc = ObjectManager_BarHook;
        HWND bar = XDialog_Create(hwndMain, &record);
        EXPECT_EQ(hwndObjectBar, bar);
        return bar;
    }
};

}  // namespace vtest
