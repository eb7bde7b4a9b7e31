#pragma once
// State that widgets keep between frames and that lives exactly as long as
// the GUI context it belongs to: created on first use, destroyed with the
// context through a shutdown hook.
#include <imgui.h>
#include <imgui_internal.h>

namespace fernlark {

// The `T` of the current context; `name` tells the stores apart.
template <class T>
T& context_store(const char* name) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiID owner = ImHashStr(name);
    for (ImGuiContextHook& hook : g.Hooks) {
        if (hook.Owner == owner && hook.Type == ImGuiContextHookType_Shutdown && hook.UserData) {
            return *static_cast<T*>(hook.UserData);
        }
    }
    auto* store = new T();
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Owner = owner;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
        delete static_cast<T*>(h->UserData);
        h->UserData = nullptr;
    };
    hook.UserData = store;
    ImGui::AddContextHook(&g, &hook);
    return *store;
}

}  // namespace fernlark
