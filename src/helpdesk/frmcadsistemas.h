#pragma once

#include "frmcadnomes.h"

namespace helpdesk {

// The systems register ("Sistemas") with the module marks of each system.
class frmCadSistemas : public FrmCadNomes {
    Q_OBJECT
public:
    explicit frmCadSistemas(QWidget* parent = nullptr);

    // The modules with the marks of a system (none: without marks).
    void CarregaModulosSistema(std::optional<qlonglong> sistema);

protected:
    void aoLimpar() override;
    void aoEscolher() override;
    std::optional<QList<qlonglong>> modulosParaGravar() const override;
    bool exclui(qlonglong codigo) override;

private:
    void cmdModulos_Click();
    void GRIDMODULOS_DblClick(int linha);

    QPushButton* cmdModulos;
    core::Grade* GRIDMODULOS;
};

// The modules register ("Modulos").
class frmCadModulos : public FrmCadNomes {
    Q_OBJECT
public:
    explicit frmCadModulos(QWidget* parent = nullptr);

protected:
    bool exclui(qlonglong codigo) override;
};

} // namespace helpdesk
