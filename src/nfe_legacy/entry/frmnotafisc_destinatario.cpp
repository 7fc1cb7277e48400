// The recipient of the older NF-e window: the search of F2 and F5 on the
// typing tab, the customer or supplier loaded with its checks, and the nature
// proposed from the two states.
#include "frmnotafisc.h"

#include "nfe/entry/numeracaonfe.h"

#include "core/conexao.h"
#include "core/filtros.h"
#include "core/documentos.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/pesquisasprontas.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace nfe_legacy::entry {
namespace {

using platform::Icon;

// Loads a customer or supplier as the note's recipient and proposes the operation's nature.
// PesquisaDestinatario starts from a search and sends the code to one of two loaders, which clear
// the old recipient, read the record, check the document and pass the address to
// enderecoDoDestinatario. A refusal shows a message and clears the recipient labels again, so a
// half-filled recipient does not remain. The nature depends on the note's number: it is emptied
// while that number is not stored, and then proposed by comparing the issuer's state with lblUF,
// which must be filled by that time.
const QString CAMPO_OBRIGATORIO_DESTINATARIO = QStringLiteral("CAMPO OBRIGATÓRIO");

// The house number at the end of an address: the longest run of at most 10
// digits that ends it; "S/N" when it does not end in a digit.
QString numeroDoEnderecoNotaFisc(const QString& endereco)
{
    QString numero;
    // For "RUA A, 123" the tail grows through "3", "23" and "123"; at n = 4 it begins with a space
    // and the loop stops, leaving "123". A longer run of digits keeps its last 10.
    for (int n = 1; n <= 10 && n <= endereco.size(); ++n) {
        const QString fim = endereco.right(n);
        // isDigit also accepts digits of other scripts; the second test limits the number to 0 to
        // 9.
        if (!fim.at(0).isDigit() || fim.at(0) > u'9')
            break;
        numero = fim;
    }
    return numero.isEmpty() ? QStringLiteral("S/N") : numero;
}

// The characters at these positions (from 1) of a masked document.
QString digitosNotaFisc(const QString& texto, std::initializer_list<std::pair<int, int>> faixas)
{
    QString d;
    // Positions count from 1 and both ends are included, while mid counts from 0: the pair 5 to 7
    // becomes mid(4, 3).
    for (const auto& [de, ate] : faixas)
        d += texto.mid(de - 1, ate - de + 1);
    return d;
}

// True when no note of any issuer has these absolute series and number.
bool notaNaoGravadaNotaFisc(const QString& serie, const QString& numero)
{
    // Both sides are compared as numbers, so leading zeros do not matter: a stored "001" matches a
    // typed "1".
    return core::CONEXAO_GERAL()
        .consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE ABS(NFE_SERIE) = ? AND ABS(NFE_NUMERO) = ? "
                                 "LIMIT 1"),
                  {serie.toLongLong(), numero.toLongLong()})
        .eof();
}

} // namespace

void FrmNotaFisc::LimpaDestinatario()
{
    for (QLabel* l : {lblTipoDocumento, lblNumeroDucumento, lblRazaoNome, lblMunicipio, lblUF, lblBairro, lblEndereco,
                      lblNumero, LBLCLICOD})
        l->clear();
}

// The issuer is required first because the nature is proposed from its state. If the search gives
// an empty code, the loader still clears the recipient shown before and returns.
void FrmNotaFisc::PesquisaDestinatario(bool fornecedor)
{
    if (cnpjEmitente().isEmpty()) {
        platform::interaction().show(
            this, {QStringLiteral("ATENÇÃO"), QStringLiteral("PESQUISE O EMITENTE PRIMEIRO"), Icon::Information});
        return;
    }
    if (fornecedor)
        CarregaFornecedorDestinatario(core::PesquisaFornecedor());
    else
        CarregaDestinatarioNota(core::PesquisaClienteFantasia(false), false);
    habilitaQuadrosDaNota();
    txtNaturezaOperacao->setFocus();
}

// The nature proposed for a recipient of this state: inside or outside the issuer's.
void FrmNotaFisc::propoeNaturezaPeloEstado()
{
    // The company is read by CNPJ and name as shown on screen. If none is found its state is
    // empty, which differs from a filled lblUF and so gives the text for another state.
    core::Registros emp = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_UF FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
        {cnpjEmitente(), nomeEmitente()});
    const QString uf = emp.eof() ? QString() : emp.texto(0);
    QScopedValueRollback programa(m_naturezaPeloPrograma, true);
    txtNaturezaOperacao->setText(uf.compare(lblUF->text(), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("VENDA DE PRODUTO(S) NO ESTADO")
                                     : QStringLiteral("VENDA DE PRODUTO(S) PARA OUTRO ESTADO"));
}

// Clearing also counts as a change by the program, so the flag is up during it and returns to its
// earlier value afterwards.
void FrmNotaFisc::esvaziaNatureza()
{
    QScopedValueRollback programa(m_naturezaPeloPrograma, true);
    txtNaturezaOperacao->clear();
}

// Steps 8 to 10 of a load: name, address and house number, district, state
// (and the city when given); false after the refusal's message.
bool FrmNotaFisc::enderecoDoDestinatario(const QString& nome, const QString& endereco, const QString& bairro,
                                        const QString& uf, const QString* cidade)
{
    // Returns false so that each check can refuse in one statement. It clears the labels because
    // some are already filled when a later check fails, such as the name when the address is
    // empty.
    const auto recusa = [this](const QString& texto) {
        platform::interaction().show(this, {CAMPO_OBRIGATORIO_DESTINATARIO, texto, Icon::Critical});
        LimpaDestinatario();
        return false;
    };
    if (nome.isEmpty())
        return recusa(QStringLiteral("ESTE CLIENTE NÃO TEM NOME/RAZÃO SOCIAL PREENCHIDO(a), VERIFIQUE"));
    lblRazaoNome->setText(nome.toUpper());
    if (endereco.isEmpty())
        return recusa(QStringLiteral("ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE"));
    lblEndereco->setText(endereco.toUpper());
    lblNumero->setText(numeroDoEnderecoNotaFisc(endereco));
    if (bairro.isEmpty())
        return recusa(QStringLiteral("ESTE CLIENTE NÃO TEM BAIRRO DO ENDEREÇO PREENCHIDO, VERIFIQUE"));
    if (uf.isEmpty())
        return recusa(QStringLiteral("ESTE CLIENTE NÃO TEM UF PREENCHIDO, VERIFIQUE"));
    // A null cidade means the caller deals with the city itself; a pointer to an empty text is a
    // refusal.
    if (cidade && cidade->isEmpty())
        return recusa(QStringLiteral("ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE"));
    lblBairro->setText(bairro.toUpper());
    lblUF->setText(uf.toUpper());
    if (cidade)
        lblMunicipio->setText(cidade->toUpper());
    return true;
}

// Loads a recipient by code from customers or suppliers. It also serves stored notes being opened,
// so the nature is emptied only if the number on screen is numeric and not stored. An empty code
// just clears the recipient.
void FrmNotaFisc::CarregaDestinatarioNota(const QString& codigo, bool fornecedor)
{
    LimpaDestinatario();
    const QString serie = txtSerie->text();
    const QString numero = txtNumeroNFe->text();
    if (core::SoDigitos(serie) && core::SoDigitos(numero) && notaNaoGravadaNotaFisc(serie, numero))
        esvaziaNatureza();
    if (codigo.isEmpty())
        return;
    LBLCLICOD->setText(codigo);
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The supplier query renames its columns to the customer names, so the code below reads one
    // set of fields. Suppliers have no CLIRAZ, for which an empty text stands in.
    core::Registros r = fornecedor
        ? cx.consulta(QStringLiteral("SELECT FORCPF AS CLICPF, FORCNPJ AS CLICNPJ, '' AS CLIRAZ, FORNOM AS CLINOM, "
                                     "FORFAN AS CLINOMFANTASIA, FOREND AS CLIEND, FORBAI AS CLIBAI, FORUF AS CLIUF, "
                                     "FORCID AS CLICID FROM FORNECEDORES WHERE FORCOD = ?"),
                      {codigo})
        : cx.consulta(QStringLiteral("SELECT CLICPF, CLICNPJ, CLIRAZ, CLINOM, CLINOMFANTASIA, CLIEND, CLIBAI, CLIUF, "
                                     "CLICID FROM CLIENTES WHERE CLICOD = ?"),
                      {codigo});
    if (r.eof()) {
        LimpaDestinatario();
        return;
    }
    // The document: a valid CPF of the mask's length, then a CNPJ of the
    // mask's length whose digits are all there decides over it.
    bool aceito = true;
    QString tipo;
    QString documento;
    const QString cpf = r.texto(QStringLiteral("CLICPF"));
    const QString cnpj = r.texto(QStringLiteral("CLICNPJ"));
    // Fourteen characters is a CPF with its punctuation; the positions skip the two dots and the
    // hyphen and leave 11 digits.
    if (cpf.size() == 14) {
        const QString d = digitosNotaFisc(cpf, {{1, 3}, {5, 7}, {9, 11}, {13, 14}});
        if (cpf == QStringLiteral("___.___.___-__") || !core::SoDigitos(d) || !core::ValidaCpf(d)) {
            aceito = false;
        } else {
            tipo = QStringLiteral("CPF");
            documento = cpf;
        }
    }
    // Eighteen characters is a punctuated CNPJ, reduced to 14 digits. Coming second, it overrules
    // the CPF: a valid one rescues an invalid CPF, and a complete but invalid one refuses the
    // record even with a valid CPF. A blank mask has no digits and leaves the CPF's result
    // standing.
    if (cnpj.size() == 18) {
        const QString d = digitosNotaFisc(cnpj, {{1, 2}, {4, 6}, {8, 10}, {12, 15}, {17, 18}});
        if (core::SoDigitos(d)) {
            if (core::ValidaCnpj(d)) {
                aceito = true;
                tipo = QStringLiteral("CNPJ");
                documento = cnpj;
            } else {
                aceito = false;
            }
        }
    }
    if (!aceito) {
        platform::interaction().show(this, {CAMPO_OBRIGATORIO_DESTINATARIO,
                                            QStringLiteral("ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE"), Icon::Critical});
        LimpaDestinatario();
        return;
    }
    lblTipoDocumento->setText(tipo);
    lblNumeroDucumento->setText(documento);
    LBLREGIME->setText(fornecedor ? QStringLiteral("FORNECEDOR") : QString());
    // A customer's name comes from CLIRAZ and falls back to CLINOM; a supplier's comes from FORNOM
    // and falls back to FORFAN under its renamed column.
    QString nome = fornecedor ? r.texto(QStringLiteral("CLINOM")) : r.texto(QStringLiteral("CLIRAZ"));
    if (nome.isEmpty())
        nome = fornecedor ? r.texto(QStringLiteral("CLINOMFANTASIA")) : r.texto(QStringLiteral("CLINOM"));
    const QString cidade = r.texto(QStringLiteral("CLICID"));
    if (!enderecoDoDestinatario(nome, r.texto(QStringLiteral("CLIEND")), r.texto(QStringLiteral("CLIBAI")),
                                r.texto(QStringLiteral("CLIUF")), &cidade))
        return;
    // Only an empty nature is filled, so a stored or typed one survives a change of recipient. It
    // runs after the address because the proposal reads lblUF.
    if (txtNaturezaOperacao->text().isEmpty())
        propoeNaturezaPeloEstado();
}

// Loads a supplier chosen in the search. Unlike CarregaDestinatarioNota it obtains a number when
// series or number is missing, accepts only a CNPJ, and turns a city code into its name.
void FrmNotaFisc::CarregaFornecedorDestinatario(const QString& codigo)
{
    LimpaDestinatario();
    if (txtSerie->text().isEmpty() || txtNumeroNFe->text().isEmpty())
        NumeracaoDoFornecedor();
    // Tested again because NumeracaoDoFornecedor may leave the boxes empty. Without both values
    // there is no note to look up, and the nature is emptied without a query.
    const bool preenchidos = !txtSerie->text().isEmpty() && !txtNumeroNFe->text().isEmpty();
    if (!preenchidos || notaNaoGravadaNotaFisc(txtSerie->text(), txtNumeroNFe->text()))
        esvaziaNatureza();
    if (codigo.isEmpty())
        return;
    LBLCLICOD->setText(codigo);
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT FORCNPJ, FORNOM, FORFAN, FOREND, FORBAI, FORUF, FORCID FROM FORNECEDORES WHERE FORCOD = ?"),
        {codigo});
    if (r.eof()) {
        LimpaDestinatario();
        return;
    }
    LBLREGIME->clear();
    const QString cnpj = r.texto(QStringLiteral("FORCNPJ"));
    QString digitos;
    // Keeps just the digits, so punctuation does not matter here; what counts is that exactly 14
    // remain and pass the check.
    for (QChar c : cnpj)
        if (c >= u'0' && c <= u'9')
            digitos += c;
    if (digitos.size() != 14 || cnpj == QStringLiteral("__.___.___/____-__") || !core::ValidaCnpj(digitos)) {
        platform::interaction().show(this, {CAMPO_OBRIGATORIO_DESTINATARIO,
                                            QStringLiteral("ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE"), Icon::Critical});
        LimpaDestinatario();
        return;
    }
    lblTipoDocumento->setText(QStringLiteral("CNPJ"));
    lblNumeroDucumento->setText(cnpj);
    LBLREGIME->setText(QStringLiteral("FORNECEDOR"));
    QString nome = r.texto(QStringLiteral("FORNOM"));
    if (nome.isEmpty())
        nome = r.texto(QStringLiteral("FORFAN"));
    // The null city keeps the helper from writing the raw field, which may hold a code, into the
    // label.
    if (!enderecoDoDestinatario(nome, r.texto(QStringLiteral("FOREND")), r.texto(QStringLiteral("FORBAI")),
                                r.texto(QStringLiteral("FORUF")), nullptr))
        return;
    const QString cidade = r.texto(QStringLiteral("FORCID"));
    if (cidade.isEmpty()) {
        platform::interaction().show(this, {CAMPO_OBRIGATORIO_DESTINATARIO,
                                            QStringLiteral("ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE"),
                                            Icon::Critical});
        LimpaDestinatario();
        return;
    }
    // A city of digits only is a code and is replaced by its name, or by an empty label when the
    // code is unknown. Other text is shown in capitals.
    if (core::SoDigitos(cidade)) {
        core::Registros c = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ? LIMIT 1"), {cidade});
        lblMunicipio->setText(c.eof() ? QString() : c.texto(0));
    } else {
        lblMunicipio->setText(cidade.toUpper());
    }
    // With no complete number the nature ends empty; otherwise it is proposed only if nothing is
    // there already.
    if (txtSerie->text().isEmpty() || txtNumeroNFe->text().isEmpty())
        esvaziaNatureza();
    else if (txtNaturezaOperacao->text().isEmpty())
        propoeNaturezaPeloEstado();
}

} // namespace nfe_legacy::entry
