#pragma once

namespace brisk {

// Keys the runner reports (the phone's back and menu keys, and a desktop keyboard's common keys).
enum class KeyCode {
    Unknown = 0,
    Back,
    Menu,
    Escape,
    Enter,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

}  // namespace brisk
