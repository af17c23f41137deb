// One QApplication for the whole test binary, made before the first test builds a widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class qt_application : public testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "halvenmark_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new qt_application);

}  // namespace
