// The four history lists and the chart on one small screen, on a virtual clock, with service replies scripted per
// endpoint. The row templates have exactly the labels each list fills, so a label's index is its place here.
#pragma once

#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace history_test {

inline const char* const layout = R"({"root": {"name": "Lobby", "controllers": ["PopupController"], "children": [
 {"name": "Deposits", "controllers": ["DepositeHistory"], "children": [
  {"kind": "label", "name": "ShowPage"},
  {"name": "SHowErrorImage", "active": false, "children": [{"kind": "label", "name": "SHowError"}]},
  {"kind": "list", "name": "DespositeConatiner"},
  {"kind": "template", "name": "DespositeTemplate", "children": [
   {"kind": "label", "name": "a"}, {"kind": "label", "name": "b"}, {"kind": "label", "name": "c"}, {"kind": "label", "name": "d"}]}]},
 {"name": "Withdrawals", "controllers": ["Withdrawlarecords"], "children": [
  {"kind": "label", "name": "ShowPage"},
  {"name": "SHowErrorImage", "active": false, "children": [{"kind": "label", "name": "SHowError"}]},
  {"kind": "list", "name": "WithdrawlsConatiner"},
  {"kind": "template", "name": "WithdrawlsTemplate", "children": [
   {"kind": "label", "name": "a"}, {"kind": "label", "name": "b"}, {"kind": "label", "name": "c"},
   {"kind": "label", "name": "d"}, {"kind": "label", "name": "e"}, {"kind": "label", "name": "f"}]}]},
 {"name": "Bets", "controllers": ["MyBirdsHistory"], "children": [
  {"kind": "label", "name": "ShowPage"},
  {"name": "SHowErrorImage", "active": false, "children": [{"kind": "label", "name": "SHowError"}]},
  {"kind": "list", "name": "MyBirdConatiner"},
  {"kind": "template", "name": "MyBirdTemplate", "children": [
   {"kind": "label", "name": "a"}, {"kind": "label", "name": "b"}, {"kind": "label", "name": "c"},
   {"kind": "label", "name": "d"}, {"kind": "label", "name": "e"}]}]},
 {"name": "Unclear", "controllers": ["UnclearHistroy"], "children": [
  {"name": "PanelOn", "active": false, "children": [
   {"kind": "label", "name": "UnclearMarketName"},
   {"kind": "label", "name": "SHowError"},
   {"kind": "list", "name": "UnclearHistroyConatiner"},
   {"kind": "template", "name": "UnclearHistroyTemplate", "children": [
    {"kind": "label", "name": "a"}, {"kind": "label", "name": "b"}, {"kind": "label", "name": "c"}, {"kind": "label", "name": "d"}]},
   {"kind": "button", "name": "UnclearClose", "ops": ["UnclearHistroy.PopupHide"]}]}]},
 {"name": "ChartPanel", "active": false, "controllers": ["Calendar"], "children": [
  {"kind": "label", "name": "MarketNameShow"},
  {"name": "ShowErrorImage", "active": false, "children": [{"kind": "label", "name": "ShowError"}]},
  {"kind": "list", "name": "CalendarContainer"},
  {"kind": "template", "name": "CalendarTemplate", "children": [
   {"kind": "label", "name": "p"}, {"kind": "label", "name": "d0"}, {"kind": "label", "name": "d1"}, {"kind": "label", "name": "d2"},
   {"kind": "label", "name": "d3"}, {"kind": "label", "name": "d4"}, {"kind": "label", "name": "d5"}, {"kind": "label", "name": "d6"}]}]},
 {"kind": "list", "name": "Rows"},
 {"kind": "template", "name": "Row", "controllers": ["GetMarketId"], "children": [
  {"kind": "label", "name": "RowId"},
  {"kind": "button", "name": "RowChart", "ops": [{"op": "GetMarketId.CalendarIdd", "node": "RowId"}]},
  {"kind": "button", "name": "RowUnclear", "ops": [{"op": "GetMarketId.marketHistroy", "node": "RowId"}]}]}
]}})";

class Histories : public testing::Test {
protected:
    Histories() { client.store->set_string("Token", "tok-1"); }

    // Loads the screen; the withdrawal list asks for its first page at set-up and gets this reply.
    void load(const std::string& first_withdrawals = R"({"Depositehistory": [], "pagination": {"total_pages": 1}})")
    {
        client.http.queue("withdrawlhis.php", test_support::ok(first_withdrawals));
        client.load_layout("Lobby", layout);
        client.frames(2);
    }

    // A node inside one part of the screen ("Bets", "Unclear", ...).
    platform::Node& in(const std::string& part, const std::string& name) { return *client.node(part).find(name); }
    std::vector<std::string> labels_of(platform::Node& row) { return test_support::labels_of(row); }
    // Every row of a list container, as the texts of its labels.
    std::vector<std::vector<std::string>> rows_of(const std::string& part, const std::string& list)
    {
        std::vector<std::vector<std::string>> rows;
        for (auto& row : in(part, list).children())
            rows.push_back(labels_of(*row));
        return rows;
    }
    // The page numbers sent to an endpoint so far, in order.
    std::vector<std::string> pages_sent(const std::string& endpoint)
    {
        std::vector<std::string> pages;
        for (auto& sent : client.http.requests_to(endpoint))
            pages.push_back(sent.field("page"));
        return pages;
    }

    test_support::TestApp client;
};

}
