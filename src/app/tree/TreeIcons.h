#pragma once

#include <QIcon>
#include <QPixmap>

// The tree's nine 16x16 pictures, drawn once: 0/1 booster off line (normal and
// selected), 2/3 booster on line, 4/5 booster of the third kind, 6 active user,
// 7 suspended user, 8 folder.
namespace TreeIcons {

inline constexpr int Count = 9;

QPixmap picture(int index);
// The node's picture, with its selected picture for the selected state.
QIcon icon(int image, int selectedImage);

} // namespace TreeIcons
