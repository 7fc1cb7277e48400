#pragma once

#include "core/registros.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace helpdesk {

// The filters of the search tab, as the options and boxes hold them.
struct FiltrosConsulta {
    enum class Situacao { Abertos, Fechados, Todos, Excluidos, EmAtraso };
    enum class DataDoPeriodo { Nenhuma, Abertura, Fechamento, Previsao };
    enum class Ordem { Nenhuma, Abertura, Fechamento, Previsao };
    QString empresa;
    Situacao situacao = Situacao::Abertos;
    DataDoPeriodo dataDoPeriodo = DataDoPeriodo::Abertura;
    std::optional<QDate> inicio, fim;   // both valid and fim not before inicio, or no period
    Ordem ordem = Ordem::Abertura;
    QString texto;
    QString tipo, subtipo;
    bool urgente = false, plantao = false, deslocamento = false, trabalhando = false, pabx = false;
    QString atendente, tecnico, localizacao, cidade;
    std::optional<qlonglong> cliente;
    QDate hoje;
};

// The statement of a search, every condition written here and every value bound.
struct ConsultaMontada {
    QString sql;
    QVariantList valores;
};
ConsultaMontada MontaConsultaChamados(const FiltrosConsulta& f);
// The conditions the search and the grid listing share: the attendant, technician,
// location and city chosen, the customer, and only the calls being worked on.
void AcrescentaCondicoesComuns(const FiltrosConsulta& f, QStringList& cond, QVariantList& v);
core::Registros ConsultaChamados(const FiltrosConsulta& f);

// The text colour of a search row (columns 0 to 8 on black); none for a row
// left in the grid's colours.
std::optional<int> CorDaConsulta(const QString& situacao, const QString& urgente, bool clienteImpedido,
                                 const std::optional<QDate>& previsao, const QDate& hoje);

} // namespace helpdesk
