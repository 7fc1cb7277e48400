#pragma once

#include "estadonfe.h"
#include "itensnfe.h"
#include "tributosnfe.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The note on the screen of the NF-e window as one value: everything the save
// writes and the crash copy keeps, with the identity of the stored note it was
// loaded from. The window gives it (rascunho()) and shows it (mostraRascunho()).
namespace nfe::entry {

// Which stored note the screen holds. A new note (gravada false) may only be
// inserted; a stored one updates its own row while that row still carries the
// emission stamp read when it was loaded.
struct IdentidadeNFe {
    bool gravada = false;
    qint64 serie = 0;
    qint64 numero = 0;
    QString emitente;   // EMP_COD
    QString carimbo;    // NFE_DTEMISS as read, "yyyy-MM-dd HH:mm:ss"
};

// One row of the volume grid, by its captions.
struct VolumeNFe {
    QString quantidade;    // "Qtde. Vol."
    QString especie;       // "Espécie"
    QString marca;         // "Marca"
    QString numeracao;     // "Número Vol."
    QString pesoBruto;     // "Peso Bruto"
    QString pesoLiquido;   // "Peso Liq."
};

// One row of the vehicle grid: the mark ("X" or empty) and the "VEICULO" cell.
struct VeiculoNFe {
    QString marca;
    QString veiculo;
};

// One instalment row: "NÚMERO", "DT.VENC." and "VALOR" as shown.
struct DuplicataNFe {
    QString numero;
    QString vencimento;
    QString valor;
};

struct RascunhoNFe {
    IdentidadeNFe identidade;

    // Issuer labels and the certificate serial the window keeps for it.
    QString emitenteNome;
    QString emitenteCnpj;
    QString emitenteIe;
    QString serieCertificado;

    // Recipient labels.
    QString destinatarioCodigo;   // LBLCLICOD
    QString tipoDocumento;        // "CPF" or "CNPJ"
    QString numeroDocumento;
    QString regime;               // "FORNECEDOR" for a supplier
    QString razaoNome;
    QString endereco;
    QString numeroEndereco;
    QString bairro;
    QString uf;
    QString municipio;

    // Header boxes, as shown (masks included).
    QString serie;
    QString numero;
    QString dataEmissao;
    QString natureza;
    QString tipoDocumentoNota;
    QString dataSaidaEntrada;
    QString horaSaidaEntrada;
    QString formaPagamento;
    QString formaEmissao;
    QString finalidade;
    QString ufNota;
    QString municipioNota;
    QString tipoVenda;
    QString tipoConsumidor;
    QString modalidadeFrete;
    QString pedido;
    bool devolucao = false;
    bool credCiap = false;
    bool zerarTributos = false;
    QString infoAdicional;

    // Totals frame, the taxes label and the instalments.
    TotaisNota totais;
    QString totalTributos;
    QVector<DuplicataNFe> duplicatas;
    QString totalDuplicatas;

    ItensNFe itens;
    QStringList cupons;   // "Nº Cupom": ECF number and coupon number
    QStringList modelosCupons;   // the model of each coupon ("2D" when none is known)
    QString transportadora;   // carrier name shown
    QVector<VeiculoNFe> veiculos;
    QVector<VolumeNFe> volumes;

    // The exchange arrays of the side dialogs.
    MatrizTexto referenciadas {9, 101};
    MatrizTexto produtor {8, 101};
    MatrizTexto enderecos {9, 3};

    // The vehicle marked for the note; nullptr when none is.
    const VeiculoNFe* veiculoMarcado() const;
};

// The captions of the volume grid, in column order ("Item" first).
const QStringList& TitulosVolumes();

} // namespace nfe::entry
