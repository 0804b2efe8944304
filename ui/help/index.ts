/** The help assistant's public surface: the floating help chat. */
export { HelpAssistant } from './HelpAssistant';
