/*
 * Draws the settings page as a stack of headed cards whose rows edit the settings in place. Every
 * row returns whether it changed something in this frame; the page gathers these answers and
 * raises the shared settings-changed flag once at the end. The language list and the name field
 * share a row layout that puts a label at the left and lets a callback draw the control at the
 * right. Both push their font before measuring, because the toolkit's frame height depends on it.
 */
#include "ui/settings_view.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "text/format.hpp"
#include "text/text.hpp"
#include "text/texts.hpp"
#include "ui/accessible.hpp"
#include "ui/intention_field.hpp"
#include "ui/keyboard_focus.hpp"
#include "ui/page_parts.hpp"
#include "ui/text_field.hpp"

namespace fernlark {
namespace {

// A label at the left and a control of `control` size at the right edge,
// both centred on the row. `draw_control` is called with the cursor placed.
template <class Control>
void LabelledControlRow(const Ui& ui, const char* label, ImVec2 control, Control&& draw_control) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = available_width();
    ImFont* font = ui.fonts.get(15);
    // The taller of the two sets the row height and the other is centred in it: a 16 px font
    // beside a 29 px control starts floor(6.5) = 6 px down.
    const float height = std::max(font->FontSize, control.y);
    draw_text(ImGui::GetWindowDrawList(), font, ImVec2(start.x, start.y + std::floor((height - font->FontSize) * 0.5f)),
              ui.palette.text, label);
    ImGui::SetCursorScreenPos(ImVec2(start.x + width - control.x, start.y + std::floor((height - control.y) * 0.5f)));
    draw_control();
    // The control was placed by hand, so the layout is told the row's real extent here; otherwise
    // the next row would follow from the control's position.
    EndRow(start, width, height);
}

bool LanguageList(const Ui& ui, Language& value, Language resolved) {
    ImFont* font = ui.fonts.get(14);
    ImGui::PushFont(font);
    const ImGuiStyle& style = ImGui::GetStyle();
    float widest = 0.0f;
    // Measures every choice, not just the current one, so the box keeps its width whichever
    // language is picked.
    for (Language choice : kLanguageChoices) {
        widest = std::max(widest, text_size(font, language_choice_label(choice, resolved)).x);
    }
    const float height = ImGui::GetFrameHeight();
    // The extra `height` is room for the toolkit's square arrow button at the right end of the
    // box.
    const ImVec2 size(widest + style.FramePadding.x * 2.0f + style.ItemInnerSpacing.x + height, height);
    bool changed = false;
    LabelledControlRow(ui, texts::kLanguage(resolved), size, [&] {
        // Has to be taken under the same ID stack as the BeginCombo call below and with the same
        // label, or the focus, the popup and the accessibility requests would refer to another
        // control.
        const ImGuiID combo = ImGui::GetID("##language");
        const ImGuiID popup = ImHashStr("##ComboPopup", 0, combo);  // as the toolkit names the list
        KeyboardFocus& keys = keyboard_focus();
        // Registers the box on every frame it is drawn, since that is what gives it a place in the
        // Tab order. The popup is opened by its own ID before BeginCombo runs, so the list can
        // appear in this same frame.
        if (keys.add(combo, FocusKind::Control) && keys.activated(combo)) ImGui::OpenPopupEx(popup);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        draw_focus_ring(combo, at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetStyle().FrameRounding);
        ImGui::SetNextItemWidth(size.x);
        if (AccessibleNode* node = AccessibleAt(AccessibleRole::ComboBox, texts::kLanguage(resolved), at,
                                                ImVec2(at.x + size.x, at.y + size.y), "##language",
                                                accessible_state::kFocusable)) {
            node->text = language_choice_label(value, resolved);
            // Either the toolkit's own navigation or the page's keyboard focus may be on the box;
            // both are reported as focused.
            if (ImGui::GetFocusID() == combo || keys.has_focus(combo)) node->states |= accessible_state::kFocused;
            // A reader's click opens the list, as a click on the box does.
            if (accessible_recorder()->take(combo, AccessibleRequest::Kind::Click)) ImGui::OpenPopupEx(popup);
        }
        if (ImGui::BeginCombo("##language", language_choice_label(value, resolved))) {
            for (Language choice : kLanguageChoices) {
                const bool current = choice == value;
                // Picking the entry that is already current only closes the list and does not
                // count as a change.
                if (ImGui::Selectable(language_choice_label(choice, resolved), current) && !current) {
                    value = choice;
                    changed = true;
                }
                // Starts the list's keyboard navigation on the current language.
                if (current) ImGui::SetItemDefaultFocus();
            }
            ImGui::EndCombo();
        }
    });
    ImGui::PopFont();
    return changed;
}

// Lays the text field out as a row and reports whether this frame's input changed the name.
// `field` is the caller's edit state and has to outlive the frame.
bool NameField(const Ui& ui, std::string& name, FieldText& field, Language language) {
    ImFont* font = ui.fonts.get(14);
    ImGui::PushFont(font);
    TextFieldStyle style;
    // Size and padding come from the toolkit's style under the pushed font, which gives the field
    // the same height as the language box.
    style.size = ImVec2(kNameFieldWidth, ImGui::GetFrameHeight());
    style.padding_x = ImGui::GetStyle().FramePadding.x;
    style.padding_y = ImGui::GetStyle().FramePadding.y;
    style.max_characters = kNameMaxCharacters;
    style.language = language;
    bool changed = false;
    LabelledControlRow(ui, texts::kYourName(language), style.size, [&] {
        changed = TextField(ui, "##name", name, field, style).changed;
        if (AccessibleNode* node = AccessibleItem(AccessibleRole::Entry, texts::kYourName(language), accessible_state::kEditable)) {
            // Read after TextField has run, so a change made to the name in this frame is
            // included.
            node->text = name;
        }
    });
    ImGui::PopFont();
    return changed;
}

void Caption(const Ui& ui, const char* text) { WrappedLabel(ui, 12, ui.palette.text_weak, text); }

}  // namespace

const char* language_choice_label(Language choice, Language resolved) {
    // System has no fixed name of its own: it leaves the switch and is labelled in the language
    // now in use, while the other two labels are the same in either language.
    switch (choice) {
        case Language::English: return texts::kEnglish;
        case Language::Dutch: return texts::kNederlands;
        case Language::System: break;
    }
    return texts::kSystem(resolved);
}

// Each `changed |= ...` calls its row even when `changed` is already true. Writing it with ||
// would skip the rows after the first change, and they would vanish for a frame.
void show_settings_page(PageContext& page, float width) {
    const Ui ui = page.ui();
    // A copy for the whole frame: a new choice in the language list lands in `s.language`, while
    // the rest of this page is still drawn in the old language.
    const Language lang = page.language;
    const ImU32 weak = page.palette.text_weak;
    TimerSettings& s = page.settings_edit;
    bool changed = false;
    ImGui::PushID("settings");
    RightEdge edge(ImGui::GetCursorScreenPos().x + width);
    Space(8.0f);

    SectionHeading(ui, weak, texts::kDurations(lang));
    Card(ui, [&] {
        // The number after the setting is the row's upper limit: 240 for focus, 60 for the rows
        // below.
        changed |= SliderRow(ui, texts::kFocus(lang), s.focus_minutes, 240, lang);
        Divider(ui);
        changed |= SliderRow(ui, texts::kBreak(lang), s.break_minutes, 60, lang);
        Divider(ui);
        changed |= SliderRow(ui, texts::kLongBreakSetting(lang), s.long_break_minutes, 60, lang);
        Space(6.0f);
        Caption(ui, texts::kLongBreakCaption(lang));
        Divider(ui);
        // Takes its own formatter, because this value counts sessions where the rows above hold
        // minutes.
        changed |= SliderRow(ui, texts::kWeeklyGoal(lang), s.weekly_goal, 60,
                             [lang](std::uint32_t goal) { return format_sessions(lang, goal); });
    });

    SectionHeading(ui, weak, texts::kFlow(lang));
    Card(ui, [&] {
        changed |= ToggleRow(ui, texts::kAutoStartBreak(lang), std::nullopt, s.auto_start_break);
        Divider(ui);
        changed |= ToggleRow(ui, texts::kAutoStartFocus(lang), std::nullopt, s.auto_start_focus);
    });

    SectionHeading(ui, weak, texts::kAlerts(lang));
    Card(ui, [&] {
        changed |= ToggleRow(ui, texts::kSound(lang), texts::kSoundExplanation(lang), s.sound_enabled);
        Divider(ui);
        changed |= ToggleRow(ui, texts::kNotifications(lang), texts::kNotificationsExplanation(lang), s.notifications_enabled);
    });

    SectionHeading(ui, weak, texts::kDisplay(lang));
    Card(ui, [&] {
        changed |= ToggleRow(ui, texts::kShowSeconds(lang), texts::kShowSecondsExplanation(lang), s.show_seconds);
        Divider(ui);
        changed |= ToggleRow(ui, texts::kCloseToTray(lang), texts::kCloseToTrayExplanation(lang), s.close_to_tray);
        Divider(ui);
        changed |= LanguageList(ui, s.language, lang);
    });

    SectionHeading(ui, weak, texts::kYou(lang));
    // The edit state comes from the page context, since nothing local to this function lasts until
    // the next frame.
    Card(ui, [&] { changed |= NameField(ui, s.user_name, page.name_field, lang); });

    Space(12.0f);
    CentredLabel(ui, 12, weak, texts::kVersionLine);
    // The directory may be longer than the column, so this line uses the wrapping label where the
    // version line does not.
    CentredWrappedLabel(ui, 11, weak, fill("{} {}", {texts::kSavedIn(lang), page.data_directory}));
    Space(16.0f);

    // The flag is only raised here, never lowered, so a frame without edits leaves an earlier mark
    // standing.
    if (changed) page.settings_changed = true;
    ImGui::PopID();
}

}  // namespace fernlark
