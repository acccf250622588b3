#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "rtl/forms/Component.h"
#include "rtl/forms/Form.h"

namespace rtl {

// The program's application object: owns the forms and data modules, runs the
// message loop and is where exceptions escaping event handlers end up.
class Application {
public:
    void initialize();

    // Creates a form or data module, owned by the application, and runs its
    // creation event. The first form created is the main form.
    template <class T>
    void createForm(T*& reference) {
        auto* instance = new T();
        components_.emplace_back(instance);
        reference = instance;
        if constexpr (std::is_base_of_v<Form, T>) {
            if (!mainForm_) mainForm_ = instance;
            instance->doCreate();
        }
    }

    // Shows the main form and handles messages until the program terminates;
    // then frees what it owns, the last created first.
    void run();
    void processMessages();
    void terminate();
    bool terminated() const { return terminated_; }

    Form* mainForm() const { return mainForm_; }
    // The full path of the program's executable.
    std::string exeName() const;
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Called with the exception in flight; onException replaces the default,
    // which shows the message (nothing for EAbort).
    void HandleException(Component* sender);
    void ShowException(std::exception_ptr error);
    std::function<void(Component* sender, std::exception_ptr error)> onException;

private:
    bool handleMessage(MSG& message);
    void destroyComponents();

    std::vector<std::unique_ptr<Component>> components_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    std::string title_;
};

Application& App();

// The catch-all of every window procedure and event dispatcher.
void HandleException(Component* sender);

}  // namespace rtl
