/*
 * Fills combo and list widgets from a recordset's first field or a state's cities; the recordset
 * versions read from the current row on and leave the recordset at its end.
 */
#include "listas.h"

#include "core/conversoes.h"

#include <QComboBox>
#include <QListWidget>

namespace core {

void PreencheListaRecordset(Registros& rs, QComboBox* caixa)
{
    caixa->clear();
    for (; !rs.eof(); rs.proximo())
        caixa->addItem(NuloParaVazio(rs.campo(0)));
}

void PreencheListaRecordset(Registros& rs, QListWidget* lista)
{
    lista->clear();
    for (; !rs.eof(); rs.proximo())
        lista->addItem(NuloParaVazio(rs.campo(0)));
}

bool CarregaCidadesDoEstado(QComboBox* cidades, const QString& uf)
{
    const auto lista = CidadesDoEstado(uf);
    if (!lista)
        return false;
    const QString atual = cidades->currentText();
    cidades->clear();
    for (const QString& cidade : *lista)
        cidades->addItem(cidade);
    // Adding items to an empty combo selects the first one and clearing the index blanks the edit,
    // so the typed city goes back last.
    cidades->setCurrentIndex(-1);
    cidades->setEditText(atual);
    return true;
}

} // namespace core
