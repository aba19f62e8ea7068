// Keys from SDL as virtual-key codes: by the key's meaning where the layout
// gives one (letters, digits, named keys), by its position otherwise.
#include "platform/backend/sdl/sdl_input.h"

#include "platform/winuser.h"

namespace vplat {
namespace {

// A key is translated in two passes: first by the keycode the layout gives it, then by its
// scancode. Letters, digits and F-keys are computed from consecutive code ranges, and the other
// keys are looked up in two constant tables searched from the front. No state is kept and the
// keysym's modifier field is not read, so Shift does not change the code returned.
struct KeyName {
    SDL_Keycode sym;
    int vk;
};

// Left and right Shift, Ctrl and Alt share one code each, as do both Enter keys, so a caller
// cannot tell the sides apart afterwards. The keypad digits keep codes different from the digit
// row.
constexpr KeyName kNamedKeys[] = {
    {SDLK_RETURN, VK_RETURN},     {SDLK_KP_ENTER, VK_RETURN},   {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},           {SDLK_SPACE, VK_SPACE},
    {SDLK_LEFT, VK_LEFT},         {SDLK_RIGHT, VK_RIGHT},       {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},         {SDLK_HOME, VK_HOME},         {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},     {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},     {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},     {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},         {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},  {SDLK_CAPSLOCK, VK_CAPITAL},  {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL}, {SDLK_PAUSE, VK_PAUSE},       {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_HELP, VK_HELP},         {SDLK_CLEAR, VK_CLEAR},       {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},       {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},  {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_1, VK_NUMPAD1},
    {SDLK_KP_2, VK_NUMPAD2},      {SDLK_KP_3, VK_NUMPAD3},      {SDLK_KP_4, VK_NUMPAD4},
    {SDLK_KP_5, VK_NUMPAD5},      {SDLK_KP_6, VK_NUMPAD6},      {SDLK_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, VK_NUMPAD8},      {SDLK_KP_9, VK_NUMPAD9},
};

// Punctuation keys by the position they have on a US keyboard.
struct KeyPlace {
    SDL_Scancode scan;
    int vk;
};
constexpr KeyPlace kPunctuation[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},   {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},   {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},  {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

}  // namespace

int sdlVirtualKey(const SDL_Keysym& key)
{
    const SDL_Keycode sym = key.sym;
    // SDL names letter keys by their lower-case character while virtual-key codes are the
    // capitals: 'q' (113) becomes 113 - 97 + 65 = 81, 'Q'.
    if (sym >= 'a' && sym <= 'z')
        return static_cast<int>(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9')
        return static_cast<int>(sym);
    // Both ranges are consecutive, so F5 is VK_F1 + 4. F13 and above match nothing further down
    // and give 0.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return VK_F1 + static_cast<int>(sym - SDLK_F1);
    for (const KeyName& k : kNamedKeys) {
        if (k.sym == sym)
            return k.vk;
    }
    // Keys whose character the layout moved (the digit row of a French
    // keyboard, accented letters) keep the code of their place.
    const SDL_Scancode scan = key.scancode;
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
        return 'A' + (scan - SDL_SCANCODE_A);
    // SDL numbers the digit row 1 to 9 and then 0, so 0 needs its own test: counted on from '1' it
    // would come out as ':'.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
        return '1' + (scan - SDL_SCANCODE_1);
    if (scan == SDL_SCANCODE_0)
        return '0';
    for (const KeyPlace& k : kPunctuation) {
        if (k.scan == scan)
            return k.vk;
    }
    return 0;
}

}  // namespace vplat
