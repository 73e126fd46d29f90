#pragma once
// CommandTipsInfo: what the command console shows for one command: the description of its tip row and the
// line the row puts into the input when tapped.
#include <string>
#include <utility>

class CommandTipsInfo {
public:
    CommandTipsInfo(std::string desc, std::string defaultCmd)
        : m_Desc(std::move(desc)), m_DefaultCmd(std::move(defaultCmd)) {}

    const std::string& Desc() const { return m_Desc; }
    const std::string& DefaultCmd() const { return m_DefaultCmd; }
    void DefaultCmd(std::string defaultCmd) { m_DefaultCmd = std::move(defaultCmd); }

private:
    std::string m_Desc;
    std::string m_DefaultCmd;
};
