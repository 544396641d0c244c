import QtQuick
import QtTest
import Lunaveo
import "renders.js" as Renders

Item {
    id: host
    width: 1000
    height: 700

    // A screen for the dialog to blur.
    Rectangle {
        id: screen
        anchors.fill: parent
        color: Theme.background
        Text {
            anchors.centerIn: parent
            text: "صفحهٔ خانه"
            font.pixelSize: 48
            color: Theme.text
        }
    }

    Component {
        id: dialogComponent
        ReviewPromptDialog {
            anchors.fill: parent
            backdrop: screen
            title: "از Lunaveo راضی هستی؟"
            message: "اگر از تماشای فیلم و سریال با Lunaveo لذت می‌بری، با یک امتیاز ۵ ستاره در گوگل‌پلی به ما کمک کن تا بهتر شویم."
            positiveLabel: "ثبت امتیاز ۵ ستاره"
            negativeLabel: "فعلاً نه"
            feedbackLabel: "مشکلی دارم"
        }
    }

    SignalSpy {
        id: answers
        signalName: "answered"
    }

    TestCase {
        id: testCase
        name: "ReviewPromptDialog"
        when: windowShown

        function open(properties) {
            var dialog = createTemporaryObject(dialogComponent, host, properties || {})
            verify(dialog, "ReviewPromptDialog loads")
            answers.clear()
            answers.target = dialog
            waitForRendering(dialog)
            return dialog
        }

        function test_buttonsAnswer_data() {
            return [
                { tag: "positive", button: "review_prompt_positive", answer: "positive" },
                { tag: "negative", button: "review_prompt_negative", answer: "negative" },
                { tag: "feedback", button: "review_prompt_feedback", answer: "feedback" }
            ]
        }
        function test_buttonsAnswer(data) {
            var dialog = open()
            var button = findChild(dialog, data.button)
            verify(button && button.visible && button.enabled)
            mouseClick(button)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], data.answer)
        }

        function test_barrierDismisses() {
            var dialog = open()
            mouseClick(dialog, 10, 10)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], "dismissed")
            // A tap on the card is no answer.
            var card = findChild(dialog, "review_prompt_card")
            mouseClick(card, 8, 8)
            compare(answers.count, 1)
        }

        function test_feedbackOnlyWhenEnabled() {
            var dialog = open({ feedbackEnabled: false })
            verify(!findChild(dialog, "review_prompt_feedback").visible)
        }

        function test_layout() {
            var dialog = open()
            verify(dialog.LayoutMirroring.enabled, "laid out right to left")
            var card = findChild(dialog, "review_prompt_card")
            // Insets of a 1000 wide window: 220 at each side.
            compare(card.x, 220)
            compare(card.width, 560)
            compare(findChild(dialog, "review_prompt_barrier").opacity, 0.72)
            compare(findChild(dialog, "review_prompt_title").text, "از Lunaveo راضی هستی؟")
            // Top to bottom: emblem, title, stars, message, the buttons.
            var order = ["review_prompt_emblem", "review_prompt_title", "review_prompt_stars", "review_prompt_message",
                         "review_prompt_positive", "review_prompt_negative", "review_prompt_feedback"]
            for (var i = 1; i < order.length; ++i)
                verify(findChild(dialog, order[i - 1]).y < findChild(dialog, order[i]).y, order[i])
            var positive = findChild(dialog, "review_prompt_positive")
            compare(positive.width, card.width - 48)
            Renders.save(testCase, host, "review-prompt-dialog")
        }

        function test_narrowWindowInsets() {
            host.width = 500
            var dialog = open()
            compare(findChild(dialog, "review_prompt_card").x, 24)
            host.width = 1000
        }
    }
}
