#pragma once
// The program's string table: ids 101..142 in English and Korean, and from
// 201 the names screen readers speak. The Korean texts are used when the
// user's locale is Korean.

#include <QLocale>
#include <QString>

// The text of `id` in the language of the current default locale; an id the
// table lacks gives an empty string.
QString LoadResString(int id);
QString LoadResString(int id, QLocale::Language language);
// The text of `id` as the name of a window or control: a menu item's "&"
// marks and trailing "..." left out.
QString LoadResName(int id);
