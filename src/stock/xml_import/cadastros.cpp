/*
 * Connects the XML import to the program: it installs its side of the stock entry window and
 * registers the imported-notes browser.
 */
#include "cadastros.h"

#include "abaimportacao.h"
#include "frmpesqxml.h"

#include "widgets/formularios.h"

namespace stock::xml_import {

void registraFormularios()
{
    instalaLadoImportacao(std::make_unique<LadoImportacaoXml>());
    core::registraFormulario(QStringLiteral("FrmPesqXml"), [](QWidget* parent) { return new FrmPesqXml(parent); });
}

} // namespace stock::xml_import
