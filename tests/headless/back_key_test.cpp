// The driver's back key on the real sign-in screen: at the bottom of the stack the first press says a second one
// ends the client, and only a second press within two seconds does.
#include "tests/support/DriverSession.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessBackKey, EndsTheClientOnlyWhenPressedAgainWithinTwoSeconds)
{
    // Each row: the seconds between the two presses, and whether the client ends.
    struct Case {
        const char* gap;
        bool quits;
    };
    for (const Case& c : { Case { "1.5", true }, Case { "2.5", false } }) {
        SCOPED_TRACE(c.gap);
        test_support::Session session;
        session.run(std::string("wait 3.5\nback\ndump @BackButtonHandler.QuitNote\nwait ") + c.gap
            + "\ndump @BackButtonHandler.QuitNote\nback\n");
        auto notes = session.dumps_of("/QuitNote");
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_TRUE(notes[0]["shown"]);
        EXPECT_EQ(notes[0]["text"], "Press back again to quit");
        EXPECT_EQ(notes[1]["shown"], c.quits) << "the note shows for two seconds";
        EXPECT_EQ(session.logged("info", "No more panels to go back to, quitting application."), c.quits);
        EXPECT_TRUE(session.lines_of("error").empty()) << session.log_text();
    }
}

}
