-- The remote SMS queue the helpdesk writes to when it opens a call of a type
-- marked for SMS: a stand-in for the outside gateway's database, for a local
-- installation or a demonstration. The gateway that sends the messages lies
-- outside the system; the program only inserts rows with sms_status 'TP'.
--
--   mariadb -u root -p < tools/fila_sms/fila_sms.sql
--
-- then point the installation settings at it: SMS_SERVIDOR, SMS_PORTA,
-- SMS_BANCO (korvanto_sms), SMS_USUARIO and SMS_SENHA (stored sealed by the
-- program), SMS_ASSINATURA, SMS_REMETENTE and SMS_CELULAR_EQUIPE.
CREATE DATABASE IF NOT EXISTS korvanto_sms CHARACTER SET latin1;
CREATE TABLE IF NOT EXISTS korvanto_sms.SMS (
    sms_cod INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    sms_tel VARCHAR(20),
    sms_msg VARCHAR(500),
    sms_status VARCHAR(2),
    sms_user VARCHAR(100),
    sms_data DATETIME
) ENGINE = InnoDB;
