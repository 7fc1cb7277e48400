#pragma once

#include "nfe/transmission/emitentenfe.h" // SeparaNumeroEndereco

#include <QString>

namespace core {
class Conexao;
class Registros;
}

namespace nfe::transmission {

// The emitter and recipient values the NF-e component path's generation reads
// (the older form's generation uses them too), and the receivables a note
// posts into the older receivable tables. No window calls these operations:
// they are offered to the callers of the NF-e form.

struct DadosEmitenteNfe {
    QString EMIT_RAZAO, EMIT_FANTASIA, EMIT_IE, EMIT_CNPJ, EMIT_IM, EMIT_LOGRADOURO, EMIT_NUMERO, EMIT_BAIRRO,
        EMIT_COD_MUNICIPIO, EMIT_MUNICIPIO, EMIT_UF, EMIT_CEP, EMIT_COD_UF, EMIT_CNAE, EMIT_FONE, EMIT_REGIME;
};

struct DadosDestinatarioNfe {
    QString DEST_NOME, DEST_IE, DEST_LOGRADOURO, DEST_NUMERO, DEST_CEP, DEST_FONE, DEST_BAIRRO, DEST_COD_MUNICIPIO,
        DEST_MUNICIPIO, DEST_TIPO_DOC, DEST_CNPJ_CPF, DEST_UF, DEST_NAO_CONTRIBUINTE;
};

// The program-wide groups.
DadosEmitenteNfe& DADOS_EMITENTE_NFE();
DadosDestinatarioNfe& DADOS_DESTINATARIO_NFE();
// Why the last PREENCHE_DADOS_DESTINATARIO failed; empty after a success.
QString& FALHA_DADOS_DESTINATARIO();

// Reads and checks the recipient (a customer, or with fornecedor a supplier);
// false with FALHA_DADOS_DESTINATARIO set and the recipient group emptied.
bool PREENCHE_DADOS_DESTINATARIO(core::Conexao& cx, const QString& codigo, bool fornecedor);
// Empties the recipient group except DEST_NAO_CONTRIBUINTE.
void LIMPA_DADOS_DESTINATARIO();
void LIMPA_DADOS_EMITENTE();

// The quiet loaders of the note being generated, whose NOTA_FISCAL_ELETRONICA
// row (the current row of nota) the caller supplies: the customer by the
// note's document kind, the firm by its nature of operation. False on the
// first failed step, with the fields written so far kept.
bool PreencheDestinatarioCliente(core::Conexao& cx, const QString& codigo, const core::Registros& nota);
bool PreencheEmitenteEmpresa(core::Conexao& cx, const QString& codigo, const core::Registros& nota);

// Posts the note (the current row of nota: NFE_SERIE, NFE_NUMERO,
// NFE_EMITENTE, NFE_DESTINATARIO, NFE_TOTALNOTA) into CONT_RECEBER, one row
// per instalment (the latest due date first; one due in 30 days for the note
// total when it has none), and ITEM_RECEBER, one row per item. All rows or
// none, in one transaction; errors go to the caller. A note whose receivables
// are already there is not posted again.
enum class LancamentoReceber { Lancado, JaLancado };
LancamentoReceber LancaContasReceberNFe(core::Conexao& cx, const core::Registros& nota);

} // namespace nfe::transmission
