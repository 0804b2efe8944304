/** The web view's modal confirm and prompt, behind one seam so tests can answer them. */

export interface Questions {
  confirm(message: string): boolean;
  prompt(message: string, proposal: string): string | null;
}

export const browserQuestions: Questions = {
  confirm: (message) => window.confirm(message),
  prompt: (message, proposal) => window.prompt(message, proposal),
};

