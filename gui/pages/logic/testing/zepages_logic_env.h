// The logic tests' setting: the copy of PagesRoadTest with the program's
// start done as the program does it (the workbench, the analyst's logon,
// the repository check), a scripted front end and the document, and ROAD_1's
// id.
#pragma once

#include "zepages_env.h"
#include "zeshell_fake_frontend.h"
#include "zeui_document.h"
#include "zeui_startup.h"

class PagesLogicTest : public PagesRoadTest {
protected:
    void SetUp() override
    {
        PagesRoadTest::SetUp();
        ASSERT_TRUE(zeui_init_workbench());
        ASSERT_TRUE(LogOnAnalyst());
        ASSERT_TRUE(zeui_check_repository());
        m_road = SessionId("ROAD_1");
        ASSERT_GT(m_road, 0);
    }

    FakeFrontend m_frontend;
    ZEUI_Document m_document;
    long m_road = -999;
};
