/*
 * A switch gives levels 0, 2, 3 and 4 their own Portuguese texts. Level 1 has no case, so it
 * shares the default text with every other value, such as -1 or 7.
 */
#include "app/VerificationLevelText.h"

namespace app {

const char* VerificationLevelText(int32_t level) {
    switch (level) {
        case 0: return "Verificação concluída. A tabela não contém erros.";
        case 2: return "Não foi possível completar a verificação. Favor reconstruir a tabela.";
        case 3: return "Erro. A tabela tem que ser reconstruída manualmente.";
        case 4: return "Verificação concluída. Impossível reconstruir a tabela.";
        default: return "Verificação concluída. Recomenda-se reconstruir a tabela.";
    }
}

}  // namespace app
