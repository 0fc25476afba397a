// GetNumber: digit entry. Checks what the player types while typing, turns the entry into the bet list of the
// chosen game type at the generate control, and shows that list as rows with the number of bets and the total
// points; a row's delete control takes its number out of the list.
#pragma once

#include "numbers/NumberRecorss.h"
#include "platform/ui/Controller.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class GetNumber : public platform::Controller {
public:
    // The bet list of digit entry, in ascending text order with each number once, and the points on each
    // number; both live for the whole run and are read by the betting panel when it places the bets.
    static inline std::vector<std::string> FinalBettArray;
    static inline std::int32_t pointBet = 0;

    platform::Node* StartSamInput = nullptr;       // the open field of the sangam game types
    platform::Node* inputField = nullptr;          // the digit field
    platform::Node* inputFieldPoint = nullptr;     // points per number
    platform::Node* ActivePanel = nullptr;         // hidden by a reset and by a passed digit-count check
    platform::Node* EnterDigitConatiner = nullptr; // the rows of the list
    platform::Node* EnterDigitRow = nullptr;       // the row template: labels number, points, caption, position
    platform::Node* EnterDigitActive = nullptr;    // the list panel: rows and totals
    platform::Node* toggle1 = nullptr;             // the two-way choice of game types 14 and 15
    platform::Node* toggle2 = nullptr;
    platform::Node* TotalBids = nullptr;
    platform::Node* TotalPoint = nullptr;
    platform::Node* BetSlip = nullptr;     // the list's slip: bets, stake and the wallet left after it
    platform::Node* ErrorInput1 = nullptr; // marker of the open value
    platform::Node* ErrorInput2 = nullptr; // marker of the digit value
    platform::Node* ErrorInput3 = nullptr; // marker of the points
    platform::Node* myButton = nullptr;    // unusable while an entry error stands
    std::int32_t ToggelOn = 1;             // the toggle choice, 1 or 2
    bool errorInp1 = false;                // an error stands for the open value
    bool errorInp2 = false;                // an error stands for the digit value

    static void describe(platform::Describe<GetNumber>& d);

    void loaded() override;

    void GenerateRecords();
    void RemoveIndexArray(int index);
    void OpenPannaReset();

    void OnInputChanged(const std::string& newValue);
    void OnInputChanged1(const std::string& newValue);
    void OnToggle1Changed(bool isOn);
    void OnToggle2Changed(bool isOn);

    bool vlaueChect(std::int32_t value) const;
    static std::vector<std::string> FinalValueGenerate(const std::string& value);
    static std::vector<std::string> CroseNumbers(const std::string& value);
    static std::vector<NumberRecorss> ConvertToNumberRecorss(const std::vector<std::string>& numbers);

private:
    platform::Routine ShowRecords(std::vector<NumberRecorss> data);
    // TotalBids and TotalPoint from the current list and points.
    void show_totals();
    // Markers and button as an entry check left them.
    void show_marks(bool ErrorInput1_shown, bool ErrorInput2_shown, bool myButton_usable);

    // Each display of a list takes the next number; an older display still adding rows stops when it sees
    // that a newer one has begun, so only the newest list ends up in the container.
    std::uint64_t m_display = 0;
    // The fields may outlive the controller (a row or panel removed on its own): their handlers go with it.
    std::array<platform::Subscription, 4> m_changes;
};
