// Filled rounded rectangles as Dear ImGui draws them (the same outline and anti-aliased rim), cut into bands
// instead of a fan. The software renderer scans the whole bounding box of every triangle, and each triangle of
// a fan from one corner spans the whole shape: a card cost as much as a dozen full cards.
#pragma once

#include <imgui.h>

namespace gui {

// Between ImGui::NewFrame() and ImGui::Render(); like ImDrawList::AddRectFilled(min, max, color, rounding).
void fill_rounded_rect(ImDrawList& draw, const ImVec2& min, const ImVec2& max, ImU32 color, float rounding);

}
