// Digit entry: its checks while typing, generation, the list with its totals, deletion and reset.
#include "markets/GetNumber.h"

#include "markets/ManageBettingPanel.h"
#include "numbers/EntryRules.h"
#include "numbers/Generators.h"
#include "platform/app/ClassValues.h"
#include "platform/log/Log.h"
#include "platform/ui/ScreenHost.h"
#include "service/Extras.h"
#include "wallet/BetSlip.h"

#include <algorithm>

// Runs digit entry from the first key typed to a finished bet list. The handlers registered in
// loaded mark errors during typing; GenerateRecords turns the fields and the toggle choice into
// FinalBettArray and pointBet, which show_totals and ShowRecords then display. RemoveIndexArray
// shortens the same list and draws it again. The rules for numbers sit in the numbers functions,
// which get the game type and the tables from ManageBettingPanel.
MATKA_CONTROLLER(GetNumber);

namespace {

// The tables as they stand now: the number grid sorts them in place, and the rules read them in that order.
numbers::PanaTables live_tables()
{
    return { ManageBettingPanel::singlepanna, ManageBettingPanel::doublepanna, ManageBettingPanel::triple };
}

const platform::ClassValueRegistration final_bett_array_value("FinalBettArray", GetNumber::FinalBettArray);
const platform::ClassValueRegistration point_bet_value("pointBet", GetNumber::pointBet);

}

void GetNumber::describe(platform::Describe<GetNumber>& d)
{
    d.field("StartSamInput", &GetNumber::StartSamInput);
    d.field("inputField", &GetNumber::inputField);
    d.field("inputFieldPoint", &GetNumber::inputFieldPoint);
    d.field("ActivePanel", &GetNumber::ActivePanel);
    d.field("EnterDigitConatiner", &GetNumber::EnterDigitConatiner);
    d.field("EnterDigitRow", &GetNumber::EnterDigitRow);
    d.field("EnterDigitActive", &GetNumber::EnterDigitActive);
    d.field("toggle1", &GetNumber::toggle1);
    d.field("toggle2", &GetNumber::toggle2);
    d.field("TotalBids", &GetNumber::TotalBids);
    d.field("TotalPoint", &GetNumber::TotalPoint);
    d.field("BetSlip", &GetNumber::BetSlip, platform::Need::optional);
    d.field("ErrorInput1", &GetNumber::ErrorInput1);
    d.field("ErrorInput2", &GetNumber::ErrorInput2);
    d.field("ErrorInput3", &GetNumber::ErrorInput3);
    d.field("myButton", &GetNumber::myButton);
    d.op("GenerateRecords", &GetNumber::GenerateRecords);
    d.op("RemoveIndexArray", &GetNumber::RemoveIndexArray);
    d.op("OpenPannaReset", &GetNumber::OpenPannaReset);
}

void GetNumber::loaded()
{
    // The array in the header has room for four subscriptions, so a further handler needs a larger
    // one.
    m_changes = {
        inputField->on_text_changed.add([this](const std::string& text) { OnInputChanged(text); }),
        StartSamInput->on_text_changed.add([this](const std::string& text) { OnInputChanged1(text); }),
        toggle1->on_toggle_changed.add([this](bool on) { OnToggle1Changed(on); }),
        toggle2->on_toggle_changed.add([this](bool on) { OnToggle2Changed(on); }),
    };
    if (BetSlip)
        BetSlip->set_active(service::extras.bet_slip);
}

void GetNumber::OnToggle1Changed(bool isOn)
{
    // Switching the other toggle off below can call that toggle's handler. Ignoring "off" keeps
    // that call from changing ToggelOn, and with both toggles off the last choice stands.
    if (!isOn)
        return;
    ToggelOn = 1;
    toggle2->set_on(false);
    platform::log::info("Toggle 1 is ON");
}

void GetNumber::OnToggle2Changed(bool isOn)
{
    if (!isOn)
        return;
    ToggelOn = 2;
    toggle1->set_on(false);
    platform::log::info("Toggle 2 is ON");
}

void GetNumber::show_marks(bool ErrorInput1_shown, bool ErrorInput2_shown, bool myButton_usable)
{
    ErrorInput1->set_active(ErrorInput1_shown);
    ErrorInput2->set_active(ErrorInput2_shown);
    myButton->set_interactable(myButton_usable);
}

void GetNumber::OnInputChanged(const std::string& newValue)
{
    // Both flags go in because the two fields share one button and one pair of markers. The check
    // works on copies, which are stored back only when it returns marks.
    numbers::EntryFlags flags { errorInp1, errorInp2 };
    const std::optional<numbers::EntryMarks> marks
        = numbers::check_digit_field(ManageBettingPanel::ANkNUmber, newValue, flags, ManageBettingPanel::singlepanna);
    // Without marks this input changes nothing: flags, markers and button stay as the last check
    // left them.
    if (!marks)
        return;
    errorInp1 = flags.errorInp1;
    errorInp2 = flags.errorInp2;
    show_marks(marks->ErrorInput1, marks->ErrorInput2, marks->myButton);
}

void GetNumber::OnInputChanged1(const std::string& newValue)
{
    // Unlike the check of the digit field, this one returns marks for every input, so flags and
    // markers are updated each time.
    numbers::EntryFlags flags { errorInp1, errorInp2 };
    const numbers::EntryMarks marks
        = numbers::check_open_field(ManageBettingPanel::ANkNUmber, newValue, flags, ManageBettingPanel::singlepanna);
    errorInp1 = flags.errorInp1;
    errorInp2 = flags.errorInp2;
    show_marks(marks.ErrorInput1, marks.ErrorInput2, marks.myButton);
}

bool GetNumber::vlaueChect(std::int32_t value) const
{
    return numbers::vlaueChect(ManageBettingPanel::ANkNUmber, value);
}

std::vector<std::string> GetNumber::FinalValueGenerate(const std::string& value)
{
    return numbers::FinalValueGenerate(value);
}

std::vector<std::string> GetNumber::CroseNumbers(const std::string& value)
{
    return numbers::CroseNumbers(ManageBettingPanel::ANkNUmber, value, live_tables());
}

std::vector<NumberRecorss> GetNumber::ConvertToNumberRecorss(const std::vector<std::string>& numbers)
{
    std::vector<NumberRecorss> records;
    records.reserve(numbers.size());
    for (const std::string& number : numbers)
        records.emplace_back(number);
    return records;
}

void GetNumber::GenerateRecords()
{
    // Markers and list panel are hidden first, so that a refused entry shows its own marker alone
    // and not the list or marker of an earlier attempt.
    ErrorInput1->set_active(false);
    ErrorInput2->set_active(false);
    ErrorInput3->set_active(false);
    EnterDigitActive->set_active(false);

    const numbers::DigitEntry entry { ManageBettingPanel::ANkNUmber, inputFieldPoint->text(), inputField->text(),
        StartSamInput->text(), ToggelOn };
    numbers::Generation outcome = numbers::generate_records(entry, live_tables());
    pointBet = outcome.pointBet;
    // Handled before the marker is looked at, so the panel can be hidden even when the entry is
    // then refused.
    if (outcome.ActivePanel_hidden)
        ActivePanel->set_active(false);
    switch (outcome.marker) {
    case numbers::Marker::ErrorInput1:
        ErrorInput1->set_active(true);
        return;
    case numbers::Marker::ErrorInput2:
        ErrorInput2->set_active(true);
        return;
    case numbers::Marker::ErrorInput3:
        ErrorInput3->set_active(true);
        return;
    case numbers::Marker::none:
        break;
    }

    EnterDigitActive->set_active(true);
    // Reached only when no marker is set; a refused entry leaves the earlier list in place.
    FinalBettArray = std::move(outcome.FinalBettArray);
    show_totals();
    // ShowRecords gets records of its own, because it runs over many frames during which
    // RemoveIndexArray may change FinalBettArray.
    start(ShowRecords(ConvertToNumberRecorss(FinalBettArray)));
}

void GetNumber::show_totals()
{
    const auto bids = static_cast<std::int64_t>(FinalBettArray.size());
    TotalBids->set_text(std::to_string(bids));
    // Worked out in 64 bits: a long list at high points would wrap a 32-bit product into a wrong total.
    TotalPoint->set_text(std::to_string(bids * pointBet));
    // The slip needs both the optional label and the extra switched on. It gets the same product
    // as TotalPoint, so twelve numbers at 50 points count as 600 in both.
    if (BetSlip && service::extras.bet_slip)
        BetSlip->set_text(wallet::slip_text(wallet::slip_for(bids, bids * pointBet)));
}

platform::Routine GetNumber::ShowRecords(std::vector<NumberRecorss> data)
{
    const std::uint64_t display = ++m_display;
    screen().remove_children(*EnterDigitConatiner);

    // Copied once so that all rows of this display are written for the same game type, even if
    // another is chosen between two frames.
    const std::int32_t ANkNUmber = ManageBettingPanel::ANkNUmber;
    for (std::size_t p = 0; p < data.size(); ++p) {
        platform::Node& row = screen().add_row(*EnterDigitConatiner, *EnterDigitRow);
        const std::vector<platform::Node*> labels = row.text_labels();
        if (labels.size() >= 4) {
            labels[0]->set_text(numbers::row_number_text(ANkNUmber, data[p].Value));
            labels[1]->set_text(std::to_string(pointBet));
            // The position, counted from 0, is what the row's delete control reads back and what
            // RemoveIndexArray expects. Label 2, the caption, keeps the template's text.
            labels[3]->set_text(std::to_string(p));
        }
        // Adding one row per frame spreads the work of a long list: 90 numbers take 90 frames, and
        // the screen goes on running in between.
        co_await platform::next_frame();
        // Checked after the wait and before the next row, since a newer display may have cleared
        // the container meanwhile and an older one must not add to it.
        if (display != m_display)
            co_return;
    }
}

void GetNumber::RemoveIndexArray(int index)
{
    // The sign is tested before the cast, which would turn -1 into a huge position. An index past
    // the end, such as one from a row of a longer list, is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= FinalBettArray.size())
        return;
    FinalBettArray.erase(FinalBettArray.begin() + index);
    show_totals();
    // The whole list is drawn again because every row after the removed one moves up: once
    // position 1 is gone, the number at 2 must carry 1, or its delete control would take out the
    // wrong number.
    start(ShowRecords(ConvertToNumberRecorss(FinalBettArray)));
}

void GetNumber::OpenPannaReset()
{
    // The fields are emptied before the markers and flags are reset. Should set_text call the
    // change handlers, whatever they mark is overwritten by the lines below.
    inputField->set_text("");
    inputFieldPoint->set_text("");
    StartSamInput->set_text("");

    EnterDigitActive->set_active(false);
    ActivePanel->set_active(false);
    ErrorInput1->set_active(false);
    ErrorInput2->set_active(false);
    ErrorInput3->set_active(false);

    // Only the entry errors are cleared here; FinalBettArray, pointBet and the toggle choice keep
    // their values.
    errorInp1 = false;
    errorInp2 = false;
    myButton->set_interactable(true);
}
