// Message boxes: queued answers, records of what was shown, default answers.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/headless_fixture.h"

namespace {

// The tests steer MessageBox from outside. Answers queued beforehand become its return values, and
// each call leaves a record of text, caption and type that is read back by index. With an empty
// queue, the default button named by the type gives the answer.
class MessageBoxTest : public vtest::HeadlessTest {};

TEST_F(MessageBoxTest, AQueuedAnswerIsWhatMessageBoxReturns)
{
    Headless_QueueMessageBoxAnswer(IDNO);
    Headless_QueueMessageBoxAnswer(IDCANCEL);
    // Answers leave the queue in the order they entered it: IDNO for this box, IDCANCEL for the
    // next.
    EXPECT_EQ(MessageBox(nullptr, "Enregistrer le mod\xE8le ?", "Velmora NT", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Continuer ?", "Velmora NT", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    ASSERT_EQ(Headless_MessageBoxCount(), 2);
    EXPECT_STREQ(Headless_MessageBoxText(0), "Enregistrer le mod\xE8le ?");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Velmora NT");
    // Buttons, icon and default button share one type word, so each part is masked out before it
    // is compared.
    EXPECT_EQ(Headless_MessageBoxType(0) & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(Headless_MessageBoxType(1) & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
}

struct DefaultCase {
    UINT type;
    int answer;
};

class MessageBoxDefaultTest : public MessageBoxTest, public ::testing::WithParamInterface<DefaultCase> {};

// Without a queued answer nobody can press a button headless: the default button answers.
TEST_P(MessageBoxDefaultTest, UnansweredBoxTakesItsDefaultButton)
{
    EXPECT_EQ(MessageBox(nullptr, "texte", "titre", GetParam().type), GetParam().answer);
    EXPECT_EQ(Headless_MessageBoxCount(), 1);
}

// Expected answers follow the MB_DEFBUTTON bits: button 2 of Yes/No is No, button 3 of
// Yes/No/Cancel is Cancel, and without such bits the first button counts.
INSTANTIATE_TEST_SUITE_P(Types, MessageBoxDefaultTest,
                         ::testing::Values(DefaultCase{MB_OK | MB_ICONHAND, IDOK}, DefaultCase{MB_OKCANCEL, IDOK},
                                           DefaultCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           DefaultCase{MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONASTERISK, IDCANCEL}),
                         [](const ::testing::TestParamInfo<DefaultCase>& i) {
                             return "Type" + std::to_string(i.param.type);
                         });

}  // namespace
