#!/usr/bin/env python3
"""A stand-in for the tax authority's NF-e 4.00 web services, on loopback.

HTTPS with a server certificate made by openssl at start (signed by a CA of
its own, written as ca-servidor.pem in the work folder, for the client to
trust); clients must show a certificate of the client CA (--ca-clientes, or a
CA of its own with a demo client certificate cliente-demo.pfx).

Services (SOAP 1.2, the message inside nfeDadosMsg; any path, the message's
root element decides):
  enviNFe      -> retEnviNFe      lot schema (xmllint, enviNFe_v4.00.xsd) and
                                  signature (xmlsec1 against the client CA)
                                  checked first: 225 / 297; else 103 + receipt
  consReciNFe  -> retConsReciNFe  104 with the note's protNFe 100 (default)
  consSitNFe   -> retConsSitNFe   100 with protNFe for a note it authorised,
                                  else 217
  envEvento    -> retEnvEvento    event schema checked (215), signature (297);
                                  cancellation (110111) 135 by default, after
                                  which the note's consultation answers 101;
                                  correction letter (110110, envCCe schema)
                                  135 by default, 136 by script, each with
                                  its protocol

Scripts, one list per operation ("autorizacao", "retAutorizacao",
"consultaProtocolo", "evento"), taken step by step; when a list is used up
the default answer comes. A step is one of:
  {"cStat": N[, "xMotivo": "..."]}   answer with this status (retAutorizacao:
                                     105 is the lot's own, any other is the
                                     note's, inside a lot 104; consultaProtocolo
                                     101/151/155 carry the cancellation event)
  {"acao": "atraso", "segundos": S}  wait, then take the next step's answer
  {"acao": "derruba"}                close the connection without answering
  {"acao": "texto", "corpo": "..."}  answer this text as it is
  {"acao": "grande", "bytes": N}     answer a well-formed document of N bytes

Control (plain HTTP on another loopback port, printed as "controle: N"):
  POST /_roteiro   JSON {operation: [steps]}: replaces those lists
  POST /_limpa     forgets scripts, lots, notes and the log
  GET  /_registro  JSON list of the requests: operation, path, client CN,
                   the status answered (or the action); an event's
                   chNFe, tpEvento, nSeqEvento, nProt, xJust and xCorrecao
                   (a consultation's: the chNFe asked)

Prints "controle: N" then "porta: N" when it listens.
"""

import argparse
import datetime
import http.server
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

NFE = "http://www.portalfiscal.inf.br/nfe"
DSIG = "http://www.w3.org/2000/09/xmldsig#"
WSDL = "http://www.portalfiscal.inf.br/nfe/wsdl/"

MOTIVOS = {
    100: "Autorizado o uso da NF-e",
    101: "Cancelamento de NF-e homologado",
    103: "Lote recebido com sucesso",
    104: "Lote processado",
    105: "Lote em processamento",
    106: "Lote não localizado",
    110: "Uso Denegado",
    135: "Evento registrado e vinculado a NF-e",
    136: "Evento registrado, mas não vinculado a NF-e",
    150: "Autorizado o uso da NF-e, autorização fora de prazo",
    151: "Cancelamento de NF-e homologado fora de prazo",
    155: "Cancelamento homologado fora de prazo",
    204: "Rejeição: Duplicidade de NF-e",
    215: "Rejeição: Falha no schema XML",
    217: "Rejeição: NF-e não consta na base de dados da SEFAZ",
    225: "Rejeição: Falha no Schema XML do lote de NFe",
    297: "Rejeição: Assinatura difere do calculado",
    301: "Uso Denegado: Irregularidade fiscal do emitente",
    302: "Uso Denegado: Irregularidade fiscal do destinatário",
    303: "Uso Denegado: Destinatário não habilitado a operar na UF",
    573: "Rejeição: Duplicidade de evento",
    656: "Rejeição: Consumo Indevido",
}


def agora():
    return datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3))).strftime("%Y-%m-%dT%H:%M:%S-03:00")


def esc(t):
    return (str(t).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;"))


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def cria_ca(pasta, nome, cn):
    chave, cert = os.path.join(pasta, nome + ".key"), os.path.join(pasta, nome + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", cert, "-days", "3650",
            "-subj", "/CN=" + cn)
    return cert, chave


def emite(pasta, nome, sujeito, ca, extensoes=None):
    chave, pedido, cert = (os.path.join(pasta, nome + s) for s in (".key", ".csr", ".pem"))
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", pedido, "-subj", sujeito)
    args = ["x509", "-req", "-in", pedido, "-CA", ca[0], "-CAkey", ca[1], "-set_serial",
            str(int.from_bytes(os.urandom(8), "big")), "-days", "3650", "-out", cert]
    if extensoes:
        ext = os.path.join(pasta, nome + ".ext")
        with open(ext, "w") as f:
            f.write(extensoes)
        args += ["-extfile", ext]
    openssl(*args)
    return cert, chave


class Estado:
    def __init__(self):
        self.trava = threading.Lock()
        self.limpa()

    def limpa(self):
        self.roteiros = {}
        self.lotes = {}      # receipt -> [(key, digest)]
        self.notas = {}      # key -> protocol
        self.canceladas = {}  # key -> the cancellation event's protocol
        self.registro = []
        self.contador = 0

    def passo(self, operacao):
        with self.trava:
            lista = self.roteiros.get(operacao) or []
            return lista.pop(0) if lista else None

    def numero(self, prefixo):
        with self.trava:
            self.contador += 1
            return prefixo + "%012d" % self.contador


class SefazSimulada:
    def __init__(self, args):
        self.args = args
        self.estado = Estado()

    # --- checks with the command-line tools -------------------------------
    def esquema_ok(self, xml, nome):
        with tempfile.NamedTemporaryFile(suffix=".xml", delete=False) as f:
            f.write(xml)
        try:
            r = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", os.path.join(self.args.esquemas, nome),
                                f.name], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            return r.returncode == 0
        finally:
            os.unlink(f.name)

    def assinatura_ok(self, xml, elemento):
        with tempfile.NamedTemporaryFile(suffix=".xml", delete=False) as f:
            f.write(xml)
        try:
            r = subprocess.run(["xmlsec1", "--verify", "--id-attr:Id", NFE + ":" + elemento, "--trusted-pem",
                                self.ca_clientes, f.name], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            return r.returncode == 0
        finally:
            os.unlink(f.name)

    # --- answers ----------------------------------------------------------
    @staticmethod
    def envelope(servico, corpo):
        return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-'
                'envelope"><soap:Body><nfeResultMsg xmlns="%s%s">%s</nfeResultMsg></soap:Body></soap:Envelope>'
                % (WSDL, servico, corpo)).encode("utf-8")

    @staticmethod
    def motivo(passo, cstat):
        return esc((passo or {}).get("xMotivo") or MOTIVOS.get(cstat, "Rejeição: status %d" % cstat))

    def prot_nfe(self, tp_amb, chave, cstat, motivo, nprot, digest=""):
        prot = "<nProt>%s</nProt>" % nprot if nprot else ""
        dig = "<digVal>%s</digVal>" % digest if digest else ""
        return ('<protNFe versao="4.00"><infProt><tpAmb>%s</tpAmb><verAplic>SEFAZ-SIMULADA</verAplic>'
                '<chNFe>%s</chNFe><dhRecbto>%s</dhRecbto>%s%s<cStat>%d</cStat><xMotivo>%s</xMotivo></infProt>'
                '</protNFe>' % (tp_amb, chave, agora(), prot, dig, cstat, motivo))

    def autorizacao(self, msg, bruto, passo):
        tp_amb = msg.findtext("{%s}NFe/{%s}infNFe/{%s}ide/{%s}tpAmb" % ((NFE,) * 4)) or "2"
        cuf = msg.findtext("{%s}NFe/{%s}infNFe/{%s}ide/{%s}cUF" % ((NFE,) * 4)) or "35"
        if not self.esquema_ok(bruto, "enviNFe_v4.00.xsd"):
            cstat = 225
        elif not self.assinatura_ok(bruto, "infNFe"):
            cstat = 297
        else:
            cstat = int(passo["cStat"]) if passo and "cStat" in passo else 103
        corpo = ('<retEnviNFe xmlns="%s" versao="4.00"><tpAmb>%s</tpAmb><verAplic>SEFAZ-SIMULADA</verAplic>'
                 '<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto>'
                 % (NFE, tp_amb, cstat, self.motivo(passo if cstat not in (225, 297) else None, cstat), cuf, agora()))
        if cstat == 103:
            recibo = self.estado.numero(cuf[:2].rjust(2, "3") + "1")
            notas = []
            for nfe in msg.findall("{%s}NFe" % NFE):
                inf = nfe.find("{%s}infNFe" % NFE)
                chave = (inf.get("Id") or "")[3:] if inf is not None else ""
                notas.append((chave, nfe.findtext(".//{%s}DigestValue" % DSIG) or ""))
            with self.estado.trava:
                self.estado.lotes[recibo] = (tp_amb, notas)
            corpo += "<infRec><nRec>%s</nRec><tMed>1</tMed></infRec>" % recibo
        corpo += "</retEnviNFe>"
        return "NFeAutorizacao4", corpo, cstat

    def ret_autorizacao(self, msg, passo):
        tp_amb = msg.findtext("{%s}tpAmb" % NFE) or "2"
        recibo = msg.findtext("{%s}nRec" % NFE) or ""
        with self.estado.trava:
            lote = self.estado.lotes.get(recibo)
        cabeca = ('<retConsReciNFe xmlns="%s" versao="4.00"><tpAmb>%s</tpAmb><verAplic>SEFAZ-SIMULADA</verAplic>'
                  '<nRec>%s</nRec>' % (NFE, tp_amb, esc(recibo)))
        cstat = int(passo["cStat"]) if passo and "cStat" in passo else 100
        if lote is None and not passo:
            cstat = 106
        if cstat in (105, 106):
            corpo = cabeca + "<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>35</cUF><dhRecbto>%s</dhRecbto>" \
                    "</retConsReciNFe>" % (cstat, self.motivo(passo, cstat), agora())
            return "NFeRetAutorizacao4", corpo, cstat
        corpo = cabeca + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>%s</dhRecbto>" \
            % agora()
        for chave, digest in (lote[1] if lote else [("0" * 44, "")]):
            nprot = ""
            if cstat in (100, 150, 110, 301, 302, 303):
                nprot = self.estado.numero("135")
                with self.estado.trava:
                    self.estado.notas[chave] = (cstat, nprot, digest)
            corpo += self.prot_nfe(tp_amb, chave, cstat, self.motivo(passo, cstat), nprot, digest)
        corpo += "</retConsReciNFe>"
        return "NFeRetAutorizacao4", corpo, cstat

    def consulta_protocolo(self, msg, passo):
        tp_amb = msg.findtext("{%s}tpAmb" % NFE) or "2"
        chave = msg.findtext("{%s}chNFe" % NFE) or ""
        with self.estado.trava:
            nota = self.estado.notas.get(chave)
            cancelada = self.estado.canceladas.get(chave)
        if passo and "cStat" in passo:
            cstat = int(passo["cStat"])
        elif cancelada:
            cstat = 101
        else:
            cstat = nota[0] if nota else 217
        corpo = ('<retConsSitNFe xmlns="%s" versao="4.00"><tpAmb>%s</tpAmb><verAplic>SEFAZ-SIMULADA</verAplic>'
                 '<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>35</cUF><dhRecbto>%s</dhRecbto><chNFe>%s</chNFe>'
                 % (NFE, tp_amb, cstat, self.motivo(passo, cstat), agora(), esc(chave)))
        if cstat in (100, 150, 110, 301, 302, 303, 101, 151, 155):
            if nota and nota[0] in (100, 150, 110, 301, 302, 303):
                _, nprot, digest = nota
            else:
                nprot, digest = self.estado.numero("135"), ""
                with self.estado.trava:
                    self.estado.notas[chave] = (cstat if cstat < 200 and cstat not in (101, 151, 155) else 100,
                                                nprot, digest)
            cs_prot = 100 if cstat in (101, 151, 155) else cstat
            corpo += self.prot_nfe(tp_amb, chave, cs_prot, esc(MOTIVOS[cs_prot]), nprot, digest)
            if cstat in (101, 151, 155):
                nevento = cancelada or self.estado.numero("135")
                corpo += ('<procEventoNFe versao="1.00"><retEvento versao="1.00"><infEvento><tpAmb>%s</tpAmb>'
                          '<verAplic>SEFAZ-SIMULADA</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>'
                          '<xMotivo>%s</xMotivo><chNFe>%s</chNFe><tpEvento>110111</tpEvento>'
                          '<nSeqEvento>1</nSeqEvento><dhRegEvento>%s</dhRegEvento><nProt>%s</nProt></infEvento>'
                          '</retEvento></procEventoNFe>' % (tp_amb, esc(MOTIVOS[135]), esc(chave), agora(), nevento))
        corpo += "</retConsSitNFe>"
        return "NFeConsultaProtocolo4", corpo, cstat

    def evento(self, msg, bruto, passo):
        tp_amb = msg.findtext(".//{%s}infEvento/{%s}tpAmb" % (NFE, NFE)) or "2"
        id_lote = msg.findtext("{%s}idLote" % NFE) or "1"
        inf = msg.find(".//{%s}infEvento" % NFE)
        chave = inf.findtext("{%s}chNFe" % NFE) if inf is not None else ""
        tipo = inf.findtext("{%s}tpEvento" % NFE) if inf is not None else ""
        seq = inf.findtext("{%s}nSeqEvento" % NFE) if inf is not None else "1"
        esquema = "envEventoCancNFe_v1.00.xsd" if tipo == "110111" else "envCCe_v1.00.xsd"
        if not self.esquema_ok(bruto, esquema):
            cstat = 215
        elif not self.assinatura_ok(bruto, "infEvento"):
            cstat = 297
        else:
            cstat = int(passo["cStat"]) if passo and "cStat" in passo else 135
        nprot = self.estado.numero("135") if cstat in (135, 136, 155) else ""
        if nprot and tipo == "110111":
            with self.estado.trava:
                self.estado.canceladas[chave] = nprot
        prot = "<nProt>%s</nProt>" % nprot if nprot else ""
        motivo = self.motivo(passo if cstat not in (215, 297) else None, cstat)
        corpo = ('<retEnvEvento xmlns="%s" versao="1.00"><idLote>%s</idLote><tpAmb>%s</tpAmb>'
                 '<verAplic>SEFAZ-SIMULADA</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>'
                 '<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao="1.00"><infEvento><tpAmb>%s</tpAmb>'
                 '<verAplic>SEFAZ-SIMULADA</verAplic><cOrgao>35</cOrgao><cStat>%d</cStat><xMotivo>%s</xMotivo>'
                 '<chNFe>%s</chNFe><tpEvento>%s</tpEvento><nSeqEvento>%s</nSeqEvento><dhRegEvento>%s</dhRegEvento>'
                 '%s</infEvento></retEvento></retEnvEvento>'
                 % (NFE, esc(id_lote), tp_amb, tp_amb, cstat, motivo, esc(chave or ""), esc(tipo or ""),
                    esc(seq or "1"), agora(), prot))
        return "NFeRecepcaoEvento4", corpo, cstat


def manipulador(sim, contexto):
    class Manipulador(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def setup(self):
            self.request.settimeout(60)
            self.request = contexto.wrap_socket(self.request, server_side=True)
            super().setup()

        def log_message(self, formato, *args):
            sys.stderr.write("sefaz_simulada: " + (formato % args) + "\n")

        def responde(self, corpo, status=200):
            self.send_response(status)
            self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
            self.send_header("Content-Length", str(len(corpo)))
            self.end_headers()
            self.wfile.write(corpo)

        def do_POST(self):
            tamanho = int(self.headers.get("Content-Length") or 0)
            corpo = self.rfile.read(tamanho)
            cert = self.request.getpeercert() or {}
            cn = ""
            for rdn in cert.get("subject", ()):
                for k, v in rdn:
                    if k == "commonName":
                        cn = v
            try:
                raiz = ET.fromstring(corpo)
                dados = raiz.find(".//{*}nfeDadosMsg")
                msg = list(dados)[0]
            except Exception:
                self.responde(b"requisicao invalida", 400)
                return
            nome = msg.tag.split("}")[-1]
            operacao = {"enviNFe": "autorizacao", "consReciNFe": "retAutorizacao",
                        "consSitNFe": "consultaProtocolo", "envEvento": "evento"}.get(nome)
            entrada = {"operacao": operacao or nome, "caminho": self.path, "cliente": cn}
            if operacao == "consultaProtocolo":
                entrada["chNFe"] = msg.findtext("{%s}chNFe" % NFE) or ""
            passo = sim.estado.passo(operacao) if operacao else None
            while passo and passo.get("acao") == "atraso":
                time.sleep(float(passo.get("segundos", 1)))
                passo = sim.estado.passo(operacao)
            acao = (passo or {}).get("acao")
            if acao == "derruba":
                entrada["resposta"] = "derruba"
                sim.estado.registro.append(entrada)
                self.close_connection = True
                try:
                    self.request.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            if acao == "texto":
                entrada["resposta"] = "texto"
                sim.estado.registro.append(entrada)
                self.responde(passo.get("corpo", "").encode("utf-8"))
                return
            if acao == "grande":
                n = int(passo.get("bytes", 1000))
                cabeca, pe = b"<?xml version=\"1.0\"?><a>", b"</a>"
                entrada["resposta"] = "grande"
                sim.estado.registro.append(entrada)
                self.responde(cabeca + b"x" * max(0, n - len(cabeca) - len(pe)) + pe)
                return
            # The message as sent: the document the checks look at.
            inicio = corpo.find(b"<" + nome.encode())
            fim = corpo.rfind(b"</" + nome.encode() + b">")
            bruto = b'<?xml version="1.0" encoding="UTF-8"?>' + corpo[inicio:fim + len(nome) + 3]
            if operacao == "autorizacao":
                servico, resposta, cstat = sim.autorizacao(msg, bruto, passo)
            elif operacao == "retAutorizacao":
                servico, resposta, cstat = sim.ret_autorizacao(msg, passo)
            elif operacao == "consultaProtocolo":
                servico, resposta, cstat = sim.consulta_protocolo(msg, passo)
            elif operacao == "evento":
                servico, resposta, cstat = sim.evento(msg, bruto, passo)
            else:
                self.responde(b"operacao desconhecida", 404)
                return
            entrada["resposta"] = cstat
            if operacao == "evento":
                for campo in ("chNFe", "tpEvento", "nSeqEvento", "nProt", "xJust", "xCorrecao"):
                    entrada[campo] = msg.findtext(".//{%s}%s" % (NFE, campo)) or ""
            sim.estado.registro.append(entrada)
            self.responde(SefazSimulada.envelope(servico, resposta))

    return Manipulador


def controle(sim):
    class Controle(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, formato, *args):
            pass

        def responde(self, corpo, status=200):
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(corpo)))
            self.end_headers()
            self.wfile.write(corpo)

        def do_GET(self):
            if self.path == "/_registro":
                self.responde(json.dumps(sim.estado.registro).encode())
            else:
                self.responde(b"{}", 404)

        def do_POST(self):
            corpo = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            if self.path == "/_roteiro":
                with sim.estado.trava:
                    sim.estado.roteiros.update(json.loads(corpo or b"{}"))
                self.responde(b"{}")
            elif self.path == "/_limpa":
                with sim.estado.trava:
                    sim.estado.limpa()
                self.responde(b"{}")
            else:
                self.responde(b"{}", 404)

    return Controle


class ServidorSilencioso(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        sys.stderr.write("sefaz_simulada: conexão recusada ou interrompida: %s\n" % (sys.exc_info()[1],))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--porta", type=int, default=0)
    p.add_argument("--porta-controle", type=int, default=0)
    p.add_argument("--pasta", required=True)
    p.add_argument("--ca-clientes")
    p.add_argument("--esquemas", required=True)
    p.add_argument("--roteiro")
    p.add_argument("--cnpj-demo", default="11222333000181")
    p.add_argument("--senha-demo", default="demo")
    args = p.parse_args()
    os.makedirs(args.pasta, exist_ok=True)

    sim = SefazSimulada(args)
    ca_servidor = os.path.join(args.pasta, "ca-servidor.pem")
    if not os.path.exists(ca_servidor) or not os.path.exists(os.path.join(args.pasta, "servidor.pem")):
        ca = cria_ca(args.pasta, "ca-servidor", "SEFAZ SIMULADA CA")
        emite(args.pasta, "servidor", "/CN=127.0.0.1", ca, "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    if args.ca_clientes:
        sim.ca_clientes = args.ca_clientes
    else:
        sim.ca_clientes = os.path.join(args.pasta, "ca-clientes.pem")
        pfx = os.path.join(args.pasta, "cliente-demo.pfx")
        if not os.path.exists(sim.ca_clientes) or not os.path.exists(pfx):
            ca = cria_ca(args.pasta, "ca-clientes", "SEFAZ SIMULADA CLIENTES CA")
            cert, chave = emite(args.pasta, "cliente-demo", "/CN=EMPRESA DEMONSTRACAO:%s/ST=SP" % args.cnpj_demo, ca)
            openssl("pkcs12", "-export", "-in", cert, "-inkey", chave, "-out", pfx, "-passout",
                    "pass:" + args.senha_demo)
            os.chmod(pfx, 0o600)
    if args.roteiro:
        with open(args.roteiro) as f:
            sim.estado.roteiros.update(json.load(f))

    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(os.path.join(args.pasta, "servidor.pem"), os.path.join(args.pasta, "servidor.key"))
    contexto.verify_mode = ssl.CERT_REQUIRED
    contexto.load_verify_locations(sim.ca_clientes)

    servico = ServidorSilencioso(("127.0.0.1", args.porta), manipulador(sim, contexto))
    ctl = ServidorSilencioso(("127.0.0.1", args.porta_controle), controle(sim))
    threading.Thread(target=ctl.serve_forever, daemon=True).start()
    print("controle: %d" % ctl.server_address[1], flush=True)
    print("porta: %d" % servico.server_address[1], flush=True)
    try:
        servico.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
