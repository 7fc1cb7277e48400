#!/usr/bin/python3
"""A loopback SMTP peer for the tests, on Debian's python3-aiosmtpd.

smtp_peer.py --porta N --pasta DIR --usuario U --senha S --cert C --chave K [--sem-starttls]

STARTTLS is required before AUTH and before mail (unless --sem-starttls, when it
is not offered at all); AUTH PLAIN/LOGIN is checked against the one account.
Each message is saved as DIR/mensagem-N.eml (as received) and DIR/mensagem-N.json:
the envelope (mail_from, rcpt_tos), every header as received ("cabecalhos": [name,
value] pairs), the decoded subject, the decoded text body ("corpo") and the
attachments ("anexos": [file name, path of the decoded copy under DIR/mensagem-N/]). Every AUTH attempt adds a line to DIR/auth.log
(the mechanism and whether it succeeded; never the password).
Prints "pronto" on standard output once it listens; runs until it is stopped.
"""
import argparse
import email
import email.policy
import json
import os
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--porta", type=int, required=True)
    p.add_argument("--pasta", required=True)
    p.add_argument("--usuario", required=True)
    p.add_argument("--senha", required=True)
    p.add_argument("--cert")
    p.add_argument("--chave")
    p.add_argument("--sem-starttls", action="store_true")
    a = p.parse_args()
    os.makedirs(a.pasta, exist_ok=True)
    contador = [0]
    trava = threading.Lock()

    def registra_auth(linha):
        with trava, open(os.path.join(a.pasta, "auth.log"), "a") as f:
            f.write(linha + "\n")

    def autentica(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == a.usuario
              and auth_data.password.decode("utf-8", "replace") == a.senha)
        registra_auth("%s %s tls=%s" % (mechanism, "ok" if ok else "recusado",
                                        "sim" if session.ssl else "nao"))
        return AuthResult(success=ok, handled=False)

    class Guarda:
        async def handle_DATA(self, server, session, envelope):
            with trava:
                contador[0] += 1
                n = contador[0]
            base = os.path.join(a.pasta, "mensagem-%d" % n)
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            bruto = envelope.original_content or envelope.content
            msg = email.message_from_bytes(bruto, policy=email.policy.default)
            corpo = None
            anexos = []
            os.makedirs(base, exist_ok=True)
            for i, parte in enumerate(msg.walk()):
                if parte.is_multipart():
                    continue
                nome = parte.get_filename()
                if nome:
                    destino = os.path.join(base, "%d-%s" % (i, os.path.basename(nome)))
                    with open(destino, "wb") as f:
                        f.write(parte.get_payload(decode=True))
                    anexos.append([nome, destino])
                elif corpo is None and parte.get_content_type() == "text/plain":
                    corpo = parte.get_content()
            with open(base + ".json", "w", encoding="utf-8") as f:
                json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                           "cabecalhos": [[k, str(v)] for k, v in msg.raw_items()],
                           "assunto": str(msg["subject"] or ""), "corpo": corpo or "",
                           "anexos": anexos}, f, ensure_ascii=False)
            return "250 OK"

    kwargs = dict(authenticator=autentica, auth_required=True)
    if a.sem_starttls:
        kwargs.update(auth_require_tls=False)
    else:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(a.cert, a.chave)
        kwargs.update(tls_context=contexto, require_starttls=True, auth_require_tls=True)
    controlador = Controller(Guarda(), hostname="127.0.0.1", port=a.porta, **kwargs)
    controlador.start()
    print("pronto", flush=True)
    fim = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: fim.set())
    signal.signal(signal.SIGINT, lambda *_: fim.set())
    fim.wait()
    controlador.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
