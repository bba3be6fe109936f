// The store parameters push: the configured company's settings, joined with its production
// settings, written into the online parametros row of the same store code in every cycle,
// with the configured opening hours and the time of the push.

#include "Dados.h"
#include "platform/sysutils/SysUtils.h"

void TcadMonitorCozimar::EnviaParametros() {
    using platform::dataset::Field;

    qparametros.Close();
    qparametros.ParamByName("empresa").SetInteger(_empresa);
    qparametros.Open();
    // The order import later in this cycle writes it into every item it creates.
    tipoatendimento = static_cast<int32_t>(qparametros.FieldByName("tipoatendimento").AsInteger());

    qparametrosext.Close();
    qparametrosext.ParamByName("codigo").SetInteger(qparametros.FieldByName("codigo").AsInteger());
    qparametrosext.Open();
    qparametrosext.Edit();

    auto local = [this](const char* coluna) -> Field& { return qparametros.FieldByName(coluna); };
    auto online = [this](const char* coluna) -> Field& {
        return qparametrosext.FieldByName(coluna);
    };

    online("codigo").SetInteger(local("codigo").AsInteger());
    online("url").SetString(local("url").AsString());
    online("fantasia").SetString(local("fantasia").AsString());
    online("fone").SetString(local("fone").AsString());
    // These three are integers locally and one-character texts online.
    online("naocontrolacomanda").SetString(local("naocontrolacomanda").AsString());
    online("lancaprodutoindividual").SetString(local("lancaprodutoindividual").AsString());
    online("databaseatendimento").SetDateTime(local("databaseatendimento").AsDateTime());
    online("modelo_sabor").SetInteger(local("modelo_sabor").AsInteger());
    online("modelo_borda").SetInteger(local("modelo_borda").AsInteger());
    online("modelo_tamanho").SetInteger(local("modelo_tamanho").AsInteger());
    online("utilizaqrcode").SetString(local("utilizaqrcode").AsString());
    online("utilizapagamentoapp").SetString(local("utilizapagamentoapp").AsString());
    online("tipoatendimento").SetString(local("tipoatendimento").AsString());
    online("modelo_adicional").SetInteger(local("modelo_adicional").AsInteger());
    // The online payment forms carry other names than the local ones.
    online("forma_dinheiro").SetInteger(local("dinheiro").AsInteger());
    online("forma_cartao").SetInteger(local("cartao_avista").AsInteger());
    online("forma_online").SetInteger(local("duplicata").AsInteger());
    online("empresa").SetInteger(local("empresa").AsInteger());
    online("horario_atendimento_inicial").SetDateTime(platform::StrToTime(hora_inicial));
    online("horario_atendimento_final").SetDateTime(platform::StrToTime(hora_final));
    online("ematendimento").SetString(local("ematendimento").AsString());
    online("bloqueiapagmentoonline").SetString(local("bloqueiapagmentoonline").AsString());
    online("marca_pizza").SetInteger(local("marca_pizza").AsInteger());
    online("marca_calzone").SetInteger(local("marca_calzone").AsInteger());
    online("grupo_bebida").SetInteger(local("grupo_bebida").AsInteger());
    online("grupo_outros").SetInteger(local("grupo_outros").AsInteger());
    online("tempoestimado").SetString(local("tempoestimado").AsString());
    online("tempoestimadoentrega").SetString(local("tempoestimadoentrega").AsString());
    online("forma_transferencia").SetInteger(local("deposito").AsInteger());
    online("ultima_atualizacao").SetDateTime(platform::Now());
    online("google_chavenotificacao").SetString(local("google_chavenotificacao").AsString());

    qparametrosext.Post();
}
