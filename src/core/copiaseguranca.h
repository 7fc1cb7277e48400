#pragma once

#include <functional>

namespace core {

// A safety copy (a crash copy of a screen being typed) written without
// interrupting the operator: a write the server refuses is logged with what
// it was and the work goes on, the next change writes the whole copy again;
// a lost connection is raised as anywhere else.
void GravaCopiaSemInterromper(const char* oque, const std::function<void()>& escreve);

} // namespace core
