#pragma once

#include <QString>

namespace core {

// A widget with its object name set: forms name every control, because rights
// per control, the rights editor and grid lookups find them by name.
template <class W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

} // namespace core
