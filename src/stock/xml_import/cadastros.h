#pragma once

namespace stock::xml_import {

// Installs the supplier NF-e XML import as tab 2 of the stock entry window.
void registraFormularios();

} // namespace stock::xml_import
