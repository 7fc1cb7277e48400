#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace core {
class Conexao;
}

namespace nfe_legacy::entry {
class FrmNotaFisc;
}

namespace nfe_legacy::transmission {

// "IMPORTAÇÃO DE NOTAS" of the older NF-e window's maintenance tab: a note
// written in the published NF-e TXT layout (one record a line, fields closed
// by "|") becomes a note of the window with the situation "FALTA SALVAR", its
// coupon references and items; its emitter, recipient, carrier and new
// products are found by their documents and codes or registered. An XML file
// goes to the restore of a deleted issued note instead.
//
// The file is read once and checked whole, asking the operator's questions in
// the file's order, before anything is written; then every row is written in
// one transaction, so an import that stops (a note already imported, a coupon
// declined, an empty line before the closing record, a refused value, a
// database error) leaves the database as it was.
void ImportaNotasTxt(nfe_legacy::entry::FrmNotaFisc& form);

// The import of a TXT file already chosen, with its questions and the messages
// of its stops, up to the commit: whether the note was written (the caller
// then says "Processo Concluído !") and whether the note lists are to be
// refreshed all the same. numeracaoPropria: the note takes the next free
// number of the note table; cupomPesquisa: the coupon box that shows a coupon
// already used (may be null).
struct ImportacaoNotaTxt {
    bool gravada = false;
    bool atualizaListas = false;
};
ImportacaoNotaTxt ImportaArquivoNotaTxt(QWidget* parent, core::Conexao& cx, const QString& caminho,
                                        bool numeracaoPropria, QLineEdit* cupomPesquisa);

} // namespace nfe_legacy::transmission
