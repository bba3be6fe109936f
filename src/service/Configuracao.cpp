// Reading MONITOR.INI: every key at start, with the connection test; four keys at every cycle.

#include <exception>

#include "Dados.h"
#include "platform/ini/IniFile.h"
#include "platform/service/EventLog.h"
#include "platform/sysutils/SysUtils.h"

namespace {

constexpr const char* kSecao = "MONITORECOMERCE";
constexpr const char* kAvisoIniExposto =
    "MONITOR.INI is readable by every user of this machine and holds database passwords; "
    "chmod 600 it";

platform::dataset::ConnectionSettings Ajustes(const std::string& host, const std::string& banco,
                                              const std::string& porta, const std::string& usuario,
                                              const std::string& senha,
                                              const platform::dataset::TlsSettings& ssl) {
    return {host, banco, platform::StrToInt(porta), usuario, senha, ssl};
}

std::string Ler(const std::string& arquivo, const char* chave, const char* padrao) {
    return platform::ini::ReadPrivateProfileString(arquivo, kSecao, chave, padrao);
}

// The TLS keys of one connection: `sufixo` is "" for the online database, "_I" for the local one.
// A mode that is unknown or cannot work fails the start, like a strict integer.
platform::dataset::TlsSettings LerSsl(const std::string& arquivo, const std::string& sufixo) {
    const std::string modo = "SSL_MODE" + sufixo, ca = "SSL_CA" + sufixo;
    platform::dataset::TlsSettings ssl;
    ssl.mode = platform::dataset::ParseTlsMode(Ler(arquivo, modo.c_str(), ""), modo);
    ssl.ca = Ler(arquivo, ca.c_str(), "");
    ssl.cert = Ler(arquivo, ("SSL_CERT" + sufixo).c_str(), "");
    ssl.key = Ler(arquivo, ("SSL_KEY" + sufixo).c_str(), "");
    platform::dataset::CheckTlsSettings(ssl, modo, ca);
    return ssl;
}

}  // namespace

std::string TcadMonitorCozimar::ArquivoConfiguracao() const { return pasta_ + "MONITOR.INI"; }

std::string TcadMonitorCozimar::AvisoConfiguracao() const {
    return platform::ini::ReadableByOthers(ArquivoConfiguracao()) ? kAvisoIniExposto : "";
}

void TcadMonitorCozimar::LerConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    auto ler = [&](const char* chave, const char* padrao) { return Ler(arquivo, chave, padrao); };
    host = ler("HOST", "");
    banco = ler("BANCO", "ERP");
    porta = ler("PORTA", "3306");
    usuario = ler("USUARIO", "DORVA");
    senha = ler("SENHA", "531862");
    hostint = ler("HOST_I", "");
    bancoint = ler("BANCO_I", "ERP");
    portaint = ler("PORTA_I", "3306");
    usuarioint = ler("USUARIO_I", "DORVA");
    senhaint = ler("SENHA_I", "531862");
    _empresa = platform::StrToIntDef(ler("EMPRESA", "1"), 1);
    _usuario = platform::StrToIntDef(ler("USUARIO_IMPORTACAO", "0"), 0);
    _setor = platform::StrToInt(ler("SETOR", "0"));
    RelerConfiguracao();  // the four keys that every cycle reads again, in the same order
    ssl = LerSsl(arquivo, "");
    sslint = LerSsl(arquivo, "_I");
}

platform::dataset::ConnectionSettings TcadMonitorCozimar::AjustesLocal() const {
    return Ajustes(hostint, bancoint, portaint, usuarioint, senhaint, sslint);
}

platform::dataset::ConnectionSettings TcadMonitorCozimar::AjustesOnline() const {
    return Ajustes(host, banco, porta, usuario, senha, ssl);
}

bool TcadMonitorCozimar::inicializavariaveis() {
    // The file holds both passwords; the service still starts, as it always did.
    if (std::string aviso = AvisoConfiguracao(); !aviso.empty())
        platform::service::ReportWarning(Definicao().name, aviso);
    LerConfiguracao();
    falhaConexao.clear();

    // Which side failed, with the client's message, so that a start refused by a database says
    // why (the service host writes it to the event log).
    auto testa = [this](platform::dataset::Connection& conexao, const char* lado, auto ajustes) {
        try {
            conexao.Disconnect();
            conexao.SetSettings((this->*ajustes)());
            conexao.Connect();
            conexao.Disconnect();
        } catch (const std::exception& erro) {
            falhaConexao = std::string(lado) + ": " + erro.what();
            throw;
        }
    };
    try {
        testa(con, "local database", &TcadMonitorCozimar::AjustesLocal);
        testa(con_externo, "online database", &TcadMonitorCozimar::AjustesOnline);

        Timer.SetInterval(static_cast<uint32_t>(tempo));
        Timer.SetEnabled(true);
        Gravalog("TIMER CNFIGURADO PARA " + std::to_string(Timer.Interval()));
        return true;
    } catch (...) {
        return false;
    }
}

void TcadMonitorCozimar::RelerConfiguracao() {
    const std::string arquivo = ArquivoConfiguracao();
    auto ler = [&](const char* chave, const char* padrao) { return Ler(arquivo, chave, padrao); };
    tempo = platform::StrToInt(ler("TEMPOPEDIDOCOZIMAR", "60000"));
    _tipoatendimento = platform::StrToInt(ler("TIPOATENDIMENTO", "0"));
    hora_inicial = ler("HORAINICIAL", "00:00:00");
    hora_final = ler("HORAFINAL", "00:00:00");
}
