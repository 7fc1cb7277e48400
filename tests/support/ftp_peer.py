#!/usr/bin/python3
"""A loopback FTP peer for the tests and the demo, on Debian's python3-pyftpdlib.

ftp_peer.py --porta N --pasta DIR --usuario U --senha S

DIR is the login folder of the one account; it gets testing/remessa/ and
testing/retorno/. Passive mode on loopback. Two test hooks, read at each use:
- DIR/../nomes-extras.txt: names (one a line) added to every listing of
  testing/retorno/, as a server that lists names it should not would;
- a file of testing/retorno/ whose name begins with "corta" is sent cut short:
  its first half, then the transfer is aborted (426).
Every command that changes a file is logged in DIR/../comandos.log (never the
password). Prints "pronto" on standard output once it listens; runs until stopped.
"""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--porta", type=int, required=True)
    p.add_argument("--pasta", required=True)
    p.add_argument("--usuario", required=True)
    p.add_argument("--senha", required=True)
    a = p.parse_args()
    raiz = os.path.abspath(a.pasta)
    for sub in ("testing/remessa", "testing/retorno"):
        os.makedirs(os.path.join(raiz, sub), exist_ok=True)
    fora = os.path.dirname(raiz)
    extras = os.path.join(fora, "nomes-extras.txt")
    log = os.path.join(fora, "comandos.log")

    def registra(linha):
        with open(log, "a", encoding="utf-8") as f:
            f.write(linha + "\n")

    class Pastas(AbstractedFS):
        def listdir(self, path):
            nomes = super().listdir(path)
            if os.path.normpath(path) == os.path.join(raiz, "testing", "retorno") and os.path.exists(extras):
                with open(extras, encoding="utf-8") as f:
                    nomes += [n.rstrip("\r\n") for n in f if n.strip()]
            return nomes

    class Cortado:   # not a FileProducer, so that it is never sent with sendfile()
        def __init__(self, file):
            self.file = file
            self.vezes = 0

        def more(self):
            self.vezes += 1
            if self.vezes == 1:
                dados = self.file.read()
                return dados[: max(1, len(dados) // 2)]
            raise OSError("transferência cortada pelo servidor de teste")

    class Atende(FTPHandler):
        def ftp_RETR(self, file):
            if os.path.basename(file).startswith("corta"):
                try:
                    fd = self.run_as_current_user(self.fs.open, file, "rb")
                except OSError as err:
                    self.respond("550 %s." % err.strerror)
                    return
                registra("RETR-CORTADO %s" % os.path.basename(file))
                self.push_dtp_data(Cortado(fd), isproducer=True, cmd="RETR")
                return file
            return super().ftp_RETR(file)

        def on_file_sent(self, file):
            registra("RETR %s" % os.path.relpath(file, raiz))

        def on_file_received(self, file):
            registra("STOR %s" % os.path.relpath(file, raiz))

        def ftp_DELE(self, path):
            r = super().ftp_DELE(path)
            if r:
                registra("DELE %s" % os.path.relpath(path, raiz))
            return r

        def on_login_failed(self, username, password):
            registra("LOGIN-RECUSADO %s" % username)

    autorizador = DummyAuthorizer()
    autorizador.add_user(a.usuario, a.senha, raiz, perm="elradfmw")
    Atende.authorizer = autorizador
    Atende.abstracted_fs = Pastas
    Atende.passive_ports = None
    Atende.banner = "peer de teste"
    servidor = FTPServer(("127.0.0.1", a.porta), Atende)
    print("pronto", flush=True)
    try:
        servidor.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
