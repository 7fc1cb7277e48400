#include "cadastros.h"

#include "abaimportacao.h"

namespace stock::xml_import {

void registraFormularios() { instalaLadoImportacao(std::make_unique<LadoImportacaoXml>()); }

} // namespace stock::xml_import
