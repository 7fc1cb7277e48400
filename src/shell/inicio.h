#pragma once

namespace shell {

// The program's way from launch to the splash window.
void LeUnidadeConexao();   // line 1 of UNIDADE.TXT beside the program, or the end
void IniciaSistema();      // the start-up file, then the splash (modeless)

// On the open connection: when declared tables are missing, says so and how to mend
// it; without the operators' table the login cannot run, so the program ends.
void AvisaTabelasAusentes();
// On a node of a Galera cluster, a base holding MyISAM tables (rows the cluster
// does not replicate) is told at login, with what to do; the program goes on.
void AvisaMyIsamNoCluster();

// Registers the shell's forms in the form registry.
void registraFormularios();

// Connects the main window to the password prompts.
void ligaGanchosPrincipal();

} // namespace shell
